#pragma once

#include "act/act_screen.h"
#include "model/act_message.h"

#include <QList>
#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QString>

// The message menu's rows for a message and where the menu, the reaction pill and the emoji
// picker go around the bubble that was clicked.
namespace vesko::ActMessageMenuLayout {

struct MenuAction
{
    ActScreen::MenuActionKind kind;
    QString title;
    QString symbol; // the icon name
    bool danger = false;
    bool separated = false;

    friend bool operator==(const MenuAction &, const MenuAction &) = default;
};
QList<MenuAction> menuActions(const ActMessage &message);
double menuPanelHeight(const QList<MenuAction> &actions);
// The panel's height for `rows` rows, `separated` of them below a separator.
double menuPanelHeight(qsizetype rows, qsizetype separated);

inline constexpr double kPillWidth = 262;
inline constexpr double kPillHeight = 46;
inline constexpr double kPanelWidth = 196;
inline constexpr double kPickerWidth = 306;
inline constexpr double kPickerHeight = 340;

struct MenuLayout
{
    QRectF bubble;
    QPointF pill;
    QPointF menu;
    QPointF picker;

    friend bool operator==(const MenuLayout &, const MenuLayout &) = default;
};
struct MenuInput
{
    QRectF bubble; // window coordinates
    QPointF click;
    ActMessageRole role = ActMessageRole::user;
    bool canReact = false;
    double panelHeight = 0;
    QSizeF overlay; // W × H
    QPointF origin; // the overlay's origin in window coordinates
};
MenuLayout menuLayout(const MenuInput &input);

} // namespace vesko::ActMessageMenuLayout
