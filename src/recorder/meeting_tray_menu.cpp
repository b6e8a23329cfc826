/*
 * Fills a tray QMenu from the entries a MeetingMenuBarMenu derives, and sends clicks back to it.
 * Both objects are held through QPointer, so either may be destroyed first and fill() then does
 * nothing. Refills come two ways: queued after rebuilt, and directly as the menu opens.
 */
#include "recorder/meeting_tray_menu.h"

#include "recorder/meeting_menu_bar.h"

#include <QAction>
#include <QKeySequence>
#include <QMenu>

namespace vesko {

MeetingTrayMenu::MeetingTrayMenu(MeetingMenuBarMenu *rows, QMenu *menu, QObject *parent)
    : QObject(parent)
    , m_rows(rows)
    , m_menu(menu)
{
    // Queued: a toggle's own action is still delivering its click when the rows change.
    connect(rows, &MeetingMenuBarMenu::rebuilt, this, &MeetingTrayMenu::fill, Qt::QueuedConnection);
    // Filled directly, since a queued fill would arrive only after the menu had opened with the
    // old rows.
    connect(menu, &QMenu::aboutToShow, this, [this] {
        if (m_rows)
            m_rows->rebuild();
        fill();
    });
    fill();
}

void MeetingTrayMenu::fill()
{
    if (!m_rows || !m_menu)
        return;
    m_menu->clear();
    for (const MeetingMenuBarMenu::Entry &entry : m_rows->entries()) {
        if (entry.kind == MeetingMenuBarMenu::EntryKind::Separator) {
            m_menu->addSeparator();
            continue;
        }
        QAction *action = m_menu->addAction(entry.title);
        action->setEnabled(entry.enabled);
        if (entry.kind == MeetingMenuBarMenu::EntryKind::Toggle) {
            // setChecked has no effect until the action is checkable.
            action->setCheckable(true);
            action->setChecked(entry.checked);
        }
        if (!entry.shortcut.isEmpty())
            action->setShortcut(QKeySequence(entry.shortcut));
        connect(action, &QAction::triggered, m_rows.data(), [rows = m_rows, what = entry.action] {
            if (rows)
                rows->trigger(what);
        });
    }
}

} // namespace vesko
