#pragma once

#include <QObject>
#include <QPointer>

class QMenu;

namespace vesko {

class MeetingMenuBarMenu;

// The menu-bar extra's rows in the tray icon's menu. The rows are derived again each time the
// menu is about to show (the stop entry carries the running time, read then) and whenever they
// change; each action triggers its entry by what it does, not by its row.
class MeetingTrayMenu : public QObject
{
public:
    MeetingTrayMenu(MeetingMenuBarMenu *rows, QMenu *menu, QObject *parent = nullptr);

private:
    void fill();

    QPointer<MeetingMenuBarMenu> m_rows;
    QPointer<QMenu> m_menu;
};

} // namespace vesko
