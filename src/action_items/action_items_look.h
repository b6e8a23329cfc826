#pragma once

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

class QQmlEngine;
class QJSEngine;

namespace vesko {

// The initials avatar of an assignee.
struct AssigneeAvatar
{
    static constexpr int kPaletteCount = 7;

    // The palette entry of a name: a 31-fold hash of its UTF-16 code units, wrapping in 32 bits,
    // whose magnitude (not its bit pattern) is taken modulo the palette's size. Unsigned
    // arithmetic throughout: the signed overflow of the plain formula is undefined in C++.
    static int colorIndex(QStringView name);
    // The first user-perceived character of the trimmed name, upper-cased; empty for a blank name.
    static QString initial(const QString &name);
};

// The level (0…1) of one bar of the playing item's equalizer glyph at `seconds`: each bar rises
// in the first half of its 0.9 s period and falls in the second, eased in and out, each 0.3 s
// behind the one before.
double equalizerLevel(double seconds, int bar);

// The times of the audio dock: the elapsed time ("0:00" for a time that is not one) and the total
// ("–:––" while no length is known).
QString dockElapsedLabel(double seconds);
QString dockTotalLabel(double total);

// What the hub's views ask of C++: the texts and looks that are worked out from a row's data,
// and whether the window's focus is in a text field.
class ActionItemsLook : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    using QObject::QObject;
    static ActionItemsLook *create(QQmlEngine *, QJSEngine *) { return new ActionItemsLook; }

    Q_INVOKABLE int avatarIndex(const QString &name) const
    {
        return AssigneeAvatar::colorIndex(name.trimmed());
    }
    Q_INVOKABLE QString avatarInitial(const QString &name) const
    {
        return AssigneeAvatar::initial(name);
    }
    // "you" or "me", in any letter case, blanks around ignored.
    Q_INVOKABLE bool isUser(const QString &name) const;
    Q_INVOKABLE double equalizerLevel(double seconds, int bar) const
    {
        return vesko::equalizerLevel(seconds, bar);
    }
    Q_INVOKABLE QString elapsedLabel(double seconds) const { return dockElapsedLabel(seconds); }
    Q_INVOKABLE QString totalLabel(double total) const { return dockTotalLabel(total); }
    // "Back 10 seconds" or "Forward 10 seconds".
    Q_INVOKABLE QString skipLabel(int seconds) const;
    // Whether the item is a text field or a text area (a window's active focus item).
    Q_INVOKABLE bool isTextEditor(QObject *item) const;
};

} // namespace vesko
