/*
 * Holds the state of the update window and announces its changes. The show methods store their
 * texts and numbers, then go through enter(), which drops what belongs to other phases, emits
 * changed() and presents the window. Visibility is kept apart from the phase, so a hidden window
 * keeps its contents.
 */
#include "platform/update_user_driver.h"

namespace vesko {

UpdateUserDriver::UpdateUserDriver(QString currentVersion, QObject *parent)
    : QObject(parent)
    , m_currentVersion(std::move(currentVersion))
{
}

void UpdateUserDriver::enter(Phase phase)
{
    m_phase = phase;
    if (phase != Phase::Failed)
        m_errorMessage.clear();
    // Entering Ready again keeps both values.
    if (phase != Phase::Ready) {
        m_savedArchivePath.clear();
        m_installing = false;
    }
    Q_EMIT changed();
    present();
}

void UpdateUserDriver::showChecking()
{
    m_version.clear();
    m_notes.clear();
    enter(Phase::Checking);
}

void UpdateUserDriver::showUpToDate()
{
    m_version.clear();
    m_notes.clear();
    enter(Phase::UpToDate);
}

void UpdateUserDriver::showFound(const QString &version, const QString &notes)
{
    m_version = version;
    m_notes = notes;
    enter(Phase::Found);
}

void UpdateUserDriver::showDownloading(const QString &version, qint64 received, qint64 total)
{
    m_received = received;
    m_total = total;
    Q_EMIT progressChanged();
    // Further progress for the same visible download stops here, so the window isn't raised at
    // every report; a hidden one is shown again.
    if (m_phase == Phase::Downloading && m_version == version && m_shown)
        return;
    m_version = version;
    enter(Phase::Downloading);
}

void UpdateUserDriver::showReady(const QString &version, const QString &notes, bool installable)
{
    m_version = version;
    m_notes = notes;
    m_installable = installable;
    enter(Phase::Ready);
}

void UpdateUserDriver::showFailed(const QString &message)
{
    m_errorMessage = message;
    enter(Phase::Failed);
}

void UpdateUserDriver::setInstalling(bool installing)
{
    if (m_installing == installing)
        return;
    m_installing = installing;
    Q_EMIT changed();
}

void UpdateUserDriver::setSavedArchivePath(const QString &path)
{
    m_savedArchivePath = path;
    Q_EMIT changed();
}

void UpdateUserDriver::present()
{
    if (!m_shown) {
        m_shown = true;
        Q_EMIT shownChanged();
    }
    // Emitted even when already shown, so the view can raise its window.
    Q_EMIT presented();
}

void UpdateUserDriver::hide()
{
    if (!m_shown)
        return;
    m_shown = false;
    Q_EMIT shownChanged();
}

// Unlike hide() alone, also tells listeners that the window was dismissed, even if it was already
// hidden.
void UpdateUserDriver::dismiss()
{
    hide();
    Q_EMIT dismissed();
}

} // namespace vesko
