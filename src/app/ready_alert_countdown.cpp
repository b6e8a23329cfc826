/*
 * Runs one card's countdown on a timer taken from the store's clock and clears the store's alert
 * when time is up. Changing the store or the note replaces the timer but keeps the time left.
 * Hovering leaves the timer active and makes its ticks do nothing. The title is read live from the
 * store and is empty unless the alert names this card's note.
 */
#include "app/ready_alert_countdown.h"

#include "platform/clock.h"
#include "store/workspace_store.h"

#include <QCoro/QCoroTask>

#include <algorithm>

namespace vesko {

ReadyAlertCountdown::ReadyAlertCountdown(QObject *parent)
    : QObject(parent)
{
}

ReadyAlertCountdown::~ReadyAlertCountdown() = default;

void ReadyAlertCountdown::setStore(WorkspaceStore *store)
{
    if (m_store == store)
        return;
    disconnect(m_alertConnection);
    m_store = store;
    if (m_store) {
        m_alertConnection = connect(m_store, &WorkspaceStore::readyAlertChanged, this,
                                    &ReadyAlertCountdown::titleChanged);
    }
    Q_EMIT storeChanged();
    Q_EMIT titleChanged();
    // The old timer came from the previous store's clock, so it has to be replaced along with the
    // store.
    restartTimer();
}

void ReadyAlertCountdown::setNoteId(const QString &noteId)
{
    if (m_noteId == noteId)
        return;
    m_noteId = noteId;
    Q_EMIT noteIdChanged();
    Q_EMIT titleChanged();
    restartTimer();
}

void ReadyAlertCountdown::setHovered(bool hovered)
{
    if (m_hovered == hovered)
        return;
    m_hovered = hovered;
    Q_EMIT hoveredChanged();
}

double ReadyAlertCountdown::fraction() const
{
    // With 3.5 s left this gives 0.5. Repeated subtraction of 0.05 can end slightly below zero,
    // hence the clamp.
    return std::max(0.0, m_remaining / kTotal);
}

QString ReadyAlertCountdown::title() const
{
    if (!m_store || !m_store->readyAlert() || m_store->readyAlert()->noteId != m_noteId)
        return {};
    return m_store->readyAlert()->title;
}

bool ReadyAlertCountdown::running() const
{
    return m_timer && m_timer->isActive();
}

void ReadyAlertCountdown::restartTimer()
{
    // The timer belongs to the clock of the store it counts for; it ticks only while a card for
    // a note is on screen, so an idle window has nothing ticking.
    m_timer.reset();
    // A countdown that has already run out gets no new timer, even for another note.
    if (m_store && !m_noteId.isEmpty() && m_remaining > 0) {
        m_timer = m_store->clock().createTimer(this);
        connect(m_timer.get(), &Timer::timeout, this, &ReadyAlertCountdown::tick);
        m_timer->start(std::chrono::milliseconds(50));
    }
    Q_EMIT runningChanged();
}

void ReadyAlertCountdown::tick()
{
    // tick() can also be called from QML, so it checks for a finished countdown itself and expiry
    // is handled once.
    if (m_hovered || m_remaining <= 0)
        return;
    // Steps of 0.05 from 7.0 take about 140 unhovered ticks.
    m_remaining -= kStep;
    Q_EMIT remainingChanged();
    if (m_remaining > 0)
        return;
    if (m_timer) {
        m_timer->stop();
        Q_EMIT runningChanged();
    }
    if (!m_store)
        return;
    const std::optional<ReadyAlert> &alert = m_store->readyAlert();
    // A newer alert for another note keeps its own card and countdown.
    if (alert && alert->noteId == m_noteId)
        m_store->setReadyAlert(std::nullopt);
}

namespace {
// Both parameters are taken by value because the coroutine can outlive the card that started it.
// The store may go away during the wait, so its pointer is tested again before the tab changes.
QCoro::Task<> openAlertNote(QPointer<WorkspaceStore> store, QString noteId)
{
    co_await store->selectNote(noteId);
    if (store)
        store->setWorkspaceTab(WorkspaceTab::notes);
}
} // namespace

void ReadyAlertCountdown::openNote()
{
    if (!m_store)
        return;
    m_store->setReadyAlert(std::nullopt);
    // The task is not awaited: it starts at once and finishes on its own after this method
    // returns.
    openAlertNote(m_store, m_noteId);
}

void ReadyAlertCountdown::dismiss()
{
    if (m_store)
        m_store->setReadyAlert(std::nullopt);
}

} // namespace vesko
