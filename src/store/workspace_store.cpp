#include "store/workspace_store.h"

#include "design/theme_preference.h"
#include "model/note_cache.h"
#include "platform/app_paths.h"
#include "platform/logging.h"
#include "platform/user_defaults.h"
#include "service/workspace_api.h"
#include "store/note_audio_players.h"

#include <QCoreApplication>
#include <QDir>

namespace vesko {

VESKO_LOGGING_CATEGORY(lcStore, "Store")

namespace {

const QString kThemePreferenceKey = QStringLiteral("vesko.themePreference");

} // namespace

QString WorkspaceStore::rawValue(WorkspaceTab tab)
{
    switch (tab) {
    case WorkspaceTab::notes:
        return QStringLiteral("notes");
    case WorkspaceTab::actions:
        return QStringLiteral("actions");
    case WorkspaceTab::ask:
        return QStringLiteral("ask");
    }
    return {};
}

std::optional<WorkspaceTab> WorkspaceStore::workspaceTabFromRawValue(QStringView raw)
{
    for (WorkspaceTab tab : { WorkspaceTab::notes, WorkspaceTab::actions, WorkspaceTab::ask }) {
        if (rawValue(tab) == raw)
            return tab;
    }
    return std::nullopt;
}

QString WorkspaceStore::rawValue(SettingsTab tab)
{
    switch (tab) {
    case SettingsTab::account:
        return QStringLiteral("account");
    case SettingsTab::preferences:
        return QStringLiteral("preferences");
    case SettingsTab::personalization:
        return QStringLiteral("personalization");
    case SettingsTab::voice:
        return QStringLiteral("voice");
    case SettingsTab::notifications:
        return QStringLiteral("notifications");
    case SettingsTab::connectors:
        return QStringLiteral("connectors");
    case SettingsTab::about:
        return QStringLiteral("about");
    }
    return {};
}

std::optional<SettingsTab> WorkspaceStore::settingsTabFromRawValue(QStringView raw)
{
    for (SettingsTab tab : allSettingsTabs) {
        if (rawValue(tab) == raw)
            return tab;
    }
    return std::nullopt;
}

WorkspaceStore::WorkspaceStore(VeskoUser user, std::optional<QString> token,
                               APIConfiguration configuration, Environment environment,
                               QObject *parent)
    : QObject(parent)
    , m_clock(environment.clock ? environment.clock : Clock::system())
    , m_defaults(environment.defaults ? environment.defaults : UserDefaults::standard())
    , m_calendar(environment.calendar)
    , m_user(std::move(user))
{
    m_audioPlayers = new NoteAudioPlayers(this);
    m_api = new WorkspaceAPI(configuration, token, m_clock, this);
    m_cache = std::make_shared<NoteCache>(m_user.id);

    // The theme chosen on this computer shows before the account's settings arrive.
    const auto stored
        = themePreferenceFromStoredValue(m_defaults->optionalString(kThemePreferenceKey));
    UserSettings initial = m_settings;
    initial.themePreference = vesko::rawValue(stored);
    assignSettings(initial);
}

WorkspaceStore::~WorkspaceStore()
{
    if (!m_isTornDown) {
        // The window closed: what was still waiting to be written goes now, on the cache's own
        // thread, which finishes its work before it ends.
        if (m_pendingWriteScheduled)
            writePendingEdits();
        if (m_cacheTask.isRunning()) {
            const auto cache = m_cache;
            cache->save(notesForCache(), m_cursor);
        }
    }
    teardown();
    // Saves still waiting for their turn wake up once the store is gone, see that, and end.
    for (auto &waiters : m_saveWaiters) {
        for (const std::coroutine_handle<> waiter : waiters)
            QMetaObject::invokeMethod(
                QCoreApplication::instance(), [waiter] { waiter.resume(); }, Qt::QueuedConnection);
    }
}

QString WorkspaceStore::userId() const
{
    return m_user.id;
}

QString WorkspaceStore::userEmail() const
{
    return m_user.email;
}

QString WorkspaceStore::userName() const
{
    return m_user.displayName.value_or(QString());
}

QString WorkspaceStore::saveStatusText() const
{
    switch (m_saveStatus) {
    case SaveStatus::saving:
        return QStringLiteral("saving");
    case SaveStatus::saved:
        return QStringLiteral("saved");
    case SaveStatus::error:
        return QStringLiteral("error");
    }
    return {};
}

QString WorkspaceStore::webHost()
{
    return QStringLiteral("https://") + QLatin1String(kServiceWebHost);
}

// --- Setters ---------------------------------------------------------------------------------

void WorkspaceStore::setNotes(QList<Note> notes)
{
    if (notes == m_notes)
        return;
    m_notes = std::move(notes);
    Q_EMIT notesChanged();
}

void WorkspaceStore::replaceNote(qsizetype index, const Note &note)
{
    if (index < 0 || index >= m_notes.size() || m_notes.at(index) == note)
        return;
    // A version that comes in any other way than through the sync (a save's answer, a conflict,
    // a written summary) is newer than every page asked for before it.
    if (m_notes.at(index).version != note.version)
        m_versionLearned.insert(note.id, ++m_stamp);
    m_notes[index] = note;
    Q_EMIT notesChanged();
}

qsizetype WorkspaceStore::indexOfNote(const QString &id) const
{
    for (qsizetype i = 0; i < m_notes.size(); ++i) {
        if (m_notes.at(i).id == id)
            return i;
    }
    return -1;
}

const Note *WorkspaceStore::noteById(const QString &id) const
{
    const qsizetype index = indexOfNote(id);
    return index < 0 ? nullptr : &m_notes.at(index);
}

void WorkspaceStore::setIsLoadingNotes(bool value)
{
    if (m_isLoadingNotes == value)
        return;
    m_isLoadingNotes = value;
    Q_EMIT isLoadingNotesChanged();
}

void WorkspaceStore::setSelectedNoteId(std::optional<QString> id)
{
    if (m_selectedNoteId == id)
        return;
    m_selectedNoteId = std::move(id);
    Q_EMIT selectedNoteIdChanged();
}

void WorkspaceStore::setActiveNoteTab(const QString &tab)
{
    if (m_activeNoteTab == tab)
        return;
    m_activeNoteTab = tab;
    Q_EMIT activeNoteTabChanged();
}

void WorkspaceStore::setDateFilter(const DateFilter &filter)
{
    if (m_dateFilter == filter)
        return;
    m_dateFilter = filter;
    Q_EMIT dateFilterChanged();
}

void WorkspaceStore::setSaveStatus(SaveStatus status)
{
    if (m_saveStatus == status)
        return;
    m_saveStatus = status;
    Q_EMIT saveStatusChanged();
}

void WorkspaceStore::setRegenerating(std::optional<RegeneratingTemplate> value)
{
    if (m_regenerating == value)
        return;
    m_regenerating = std::move(value);
    Q_EMIT regeneratingChanged();
}

void WorkspaceStore::bumpSummaryRevision()
{
    ++m_summaryRevision;
    Q_EMIT summaryRevisionChanged();
}

void WorkspaceStore::bumpAskConversationEpoch()
{
    ++m_askConversationEpoch;
    Q_EMIT askConversationEpochChanged();
}

void WorkspaceStore::setWorkspaceTab(WorkspaceTab tab)
{
    if (m_workspaceTab == tab)
        return;
    m_workspaceTab = tab;
    Q_EMIT workspaceTabChanged();
}

void WorkspaceStore::setWorkspaceTabText(const QString &raw)
{
    if (const auto tab = workspaceTabFromRawValue(raw))
        setWorkspaceTab(*tab);
}

#define VESKO_FLAG_SETTER(setter, member, signal)                                                  \
    void WorkspaceStore::setter(bool value)                                                        \
    {                                                                                              \
        if (member == value)                                                                       \
            return;                                                                                \
        member = value;                                                                            \
        Q_EMIT signal();                                                                           \
    }

VESKO_FLAG_SETTER(setSidebarCollapsed, m_isSidebarCollapsed, isSidebarCollapsedChanged)
VESKO_FLAG_SETTER(setSearchOpen, m_isSearchOpen, isSearchOpenChanged)
VESKO_FLAG_SETTER(setCreateOpen, m_isCreateOpen, isCreateOpenChanged)
VESKO_FLAG_SETTER(setSettingsOpen, m_isSettingsOpen, isSettingsOpenChanged)
VESKO_FLAG_SETTER(setShareOpen, m_isShareOpen, isShareOpenChanged)
VESKO_FLAG_SETTER(setDeleteConfirmOpen, m_isDeleteConfirmOpen, isDeleteConfirmOpenChanged)
VESKO_FLAG_SETTER(setDeleteAccountOpen, m_isDeleteAccountOpen, isDeleteAccountOpenChanged)
VESKO_FLAG_SETTER(setAskDrawerOpen, m_isAskDrawerOpen, isAskDrawerOpenChanged)
VESKO_FLAG_SETTER(setIsLoadingSettings, m_isLoadingSettings, isLoadingSettingsChanged)
VESKO_FLAG_SETTER(setSettingsLoaded, m_settingsLoaded, settingsLoadedChanged)
VESKO_FLAG_SETTER(setIsOffline, m_isOffline, isOfflineChanged)
VESKO_FLAG_SETTER(setIsDeletingNote, m_isDeletingNote, isDeletingNoteChanged)

#undef VESKO_FLAG_SETTER

void WorkspaceStore::setSettingsTab(SettingsTab tab)
{
    if (m_settingsTab == tab)
        return;
    m_settingsTab = tab;
    Q_EMIT settingsTabChanged();
}

void WorkspaceStore::setSettingsTabText(const QString &raw)
{
    if (const auto tab = settingsTabFromRawValue(raw))
        setSettingsTab(*tab);
}

void WorkspaceStore::setTemplateGalleryIntent(std::optional<TemplateGalleryIntent> intent)
{
    if (m_templateGalleryIntent == intent)
        return;
    m_templateGalleryIntent = std::move(intent);
    Q_EMIT templateGalleryIntentChanged();
}

void WorkspaceStore::setToast(std::optional<ToastMessage> toast)
{
    if (m_toast == toast)
        return;
    m_toast = std::move(toast);
    Q_EMIT toastChanged();
    if (!m_toast)
        showHeldNotice();
}

void WorkspaceStore::clearToast()
{
    setToast(std::nullopt);
}

void WorkspaceStore::setReadyAlert(std::optional<ReadyAlert> alert)
{
    if (m_readyAlert == alert)
        return;
    m_readyAlert = std::move(alert);
    Q_EMIT readyAlertChanged();
}

void WorkspaceStore::setSettingsError(std::optional<QString> error)
{
    if (m_settingsError == error)
        return;
    m_settingsError = std::move(error);
    Q_EMIT settingsErrorChanged();
}

void WorkspaceStore::setSavingSettingKey(std::optional<SettingKey> key)
{
    if (m_savingSettingKey == key)
        return;
    m_savingSettingKey = key;
    Q_EMIT savingSettingKeyChanged();
}

void WorkspaceStore::setSavedSettingKey(std::optional<SettingKey> key)
{
    if (m_savedSettingKey == key)
        return;
    m_savedSettingKey = key;
    Q_EMIT savedSettingKeyChanged();
}

void WorkspaceStore::setShareURL(const QString &noteId, const QString &url)
{
    if (m_shareURLs.value(noteId) == url && m_shareURLs.contains(noteId))
        return;
    m_shareURLs.insert(noteId, url);
    Q_EMIT shareURLsChanged();
}

std::optional<Note> WorkspaceStore::pendingSave(const QString &noteId) const
{
    const auto it = m_pendingSaves.constFind(noteId);
    if (it == m_pendingSaves.cend())
        return std::nullopt;
    return *it;
}

QStringList WorkspaceStore::uploadIds() const
{
    QStringList ids;
    for (const auto &[id, task] : m_uploadTasks)
        ids.append(id);
    return ids;
}

// --- Theme -----------------------------------------------------------------------------------

void WorkspaceStore::assignSettings(const UserSettings &settings)
{
    const QString previousTheme = m_settings.themePreference;
    const bool changed = !(m_settings == settings);
    m_settings = settings;
    if (changed)
        Q_EMIT settingsChanged();
    if (m_settings.themePreference != previousTheme)
        storeThemePreference(m_settings.themePreference);
}

void WorkspaceStore::storeThemePreference(const QString &themePreference)
{
    const ThemePreference theme = themePreferenceFromStoredValue(themePreference);
    m_defaults->setValue(kThemePreferenceKey, vesko::rawValue(theme));
    applyThemePreference(theme);
}

// --- Lifecycle -------------------------------------------------------------------------------

void WorkspaceStore::scheduleCacheSave()
{
    // A store that was torn down (signed out, expired, account deleted) writes nothing more.
    if (m_isTornDown)
        return;
    m_cacheTask.start(
        [this, guard = QPointer(this), cache = m_cache](CancellationToken token) -> QCoro::Task<> {
            co_await sleep(*m_clock, std::chrono::milliseconds(800), token);
            if (!alive(guard, token) || m_isTornDown)
                co_return;
            auto awaited = cache->save(notesForCache(), m_cursor);
            co_await std::move(awaited);
        });
}

QList<Note> WorkspaceStore::notesForCache() const
{
    if (m_pendingSaves.isEmpty() && m_newestRemote.isEmpty())
        return m_notes;
    QList<Note> notes;
    notes.reserve(m_notes.size());
    for (const Note &note : m_notes) {
        if (!m_pendingSaves.contains(note.id)) {
            const auto newest = m_newestRemote.constFind(note.id);
            notes.append(newest != m_newestRemote.cend() ? *newest : note);
            continue;
        }
        // The edit itself lives in the pending file (with its base); the cache holds the newest
        // copy the service sent, which the stored cursor may already have passed. Without a
        // known service version the note is left out rather than cached with the edit folded in.
        if (const auto newest = m_newestRemote.constFind(note.id); newest != m_newestRemote.cend())
            notes.append(*newest);
        else if (const auto base = m_serverBase.constFind(note.id); base != m_serverBase.cend())
            notes.append(*base);
    }
    return notes;
}

void WorkspaceStore::teardown()
{
    // Nothing is written for the account after this: an edit typed in this very turn (an
    // expired session answers in the middle of typing) reaches the disk first.
    if (!m_isTornDown && m_pendingWriteScheduled)
        writePendingEdits();
    m_isTornDown = true;
    m_syncTask.cancel();
    m_syncCancel.cancel();
    for (const QMetaObject::Connection &connection : std::as_const(m_lifecycleObservers))
        disconnect(connection);
    m_lifecycleObservers.clear();
    // Cancelling an upload removes its entry from inside its own task: take the table first.
    auto uploads = std::exchange(m_uploadTasks, {});
    for (auto &[id, task] : uploads)
        task->cancel();
    uploads.clear();
    Q_EMIT uploadsChanged();
    m_audioPlayers->stopAll();
}

QCoro::Task<> WorkspaceStore::stop()
{
    teardown();
    m_cacheTask.cancel();
    const auto cache = m_cache;
    // The service's notes go; edits it never confirmed stay in the account's own folder, to be
    // sent at that account's next sign-in (an account deleted has dropped them already, which
    // removes the file).
    cache->writePending(pendingEditsWithBases());
    auto awaited = cache->clearNotes();
    co_await std::move(awaited);
    QDir(QDir(AppPaths::temporary()).filePath(QStringLiteral("vesko-audio-cache")))
        .removeRecursively();
}

void WorkspaceStore::audioPlayer(const Note &note)
{
    if (note.status != Note::Status::ready || !note.audioUrl)
        return;
    NoteAudioPlayer *player = m_audioPlayers->player(note.id, *note.audioUrl, note.durationSeconds);
    player->api = m_api;
    player->onError = [guard = QPointer(this)](std::exception_ptr error) {
        if (guard)
            guard->handleError(error, true);
    };
    player->prepare(0);
}

} // namespace vesko
