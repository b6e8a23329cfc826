#pragma once

#include "model/note_cache.h"
#include "model/note_content.h"
#include "model/note_record.h"
#include "model/records.h"
#include "model/user_settings.h"
#include "platform/cancellation.h"
#include "platform/clock.h"
#include "platform/kept_task.h"
#include "service/api_configuration.h"
#include "service/service_errors.h"
#include "service/sign_in_records.h"
#include "store/date_filter.h"
#include "store/note_merge.h"

#include <QCoro/QCoroTask>
#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QUrl>
#include <QUuid>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

#include <chrono>
#include <coroutine>
#include <deque>
#include <exception>
#include <functional>
#include <map>
#include <memory>
#include <optional>

namespace vesko {

class NoteAudioPlayers;
class UserDefaults;
class WorkspaceAPI;

struct ToastMessage
{
    QUuid id;
    QString text;
    bool markedError = false;

    friend bool operator==(const ToastMessage &, const ToastMessage &) = default;
};

struct ReadyAlert
{
    QString noteId;
    QString title;

    friend bool operator==(const ReadyAlert &, const ReadyAlert &) = default;
};

// Why the template gallery is open: rewrite a summary (the main one when `summaryId` is empty),
// or add a further one.
struct TemplateGalleryIntent
{
    enum class Kind { replace, append };
    Kind kind = Kind::replace;
    std::optional<QString> summaryId;
    // The note whose tab menu opened the gallery; the regeneration applies to that note only.
    // Without one, to the selected note.
    std::optional<QString> noteId;

    static TemplateGalleryIntent replace(std::optional<QString> summaryId = std::nullopt)
    {
        return { Kind::replace, std::move(summaryId), std::nullopt };
    }
    static TemplateGalleryIntent append() { return { Kind::append, std::nullopt, std::nullopt }; }

    friend bool operator==(const TemplateGalleryIntent &, const TemplateGalleryIntent &) = default;
};

// The one summary being written, and the tab it writes ("summary", "summary:<id>" or
// "summary:pending-<ms>").
struct RegeneratingTemplate
{
    QString noteId;
    QString name;
    QString target;
    bool isAppend = false;

    friend bool operator==(const RegeneratingTemplate &, const RegeneratingTemplate &) = default;
};

// What an upload reports to whoever handed the recording over; the values are stable (one byte).
enum class UploadOutcome : quint8 { succeeded = 0, failed = 1, interrupted = 2 };

// The first tag that names where a note's audio came from, skipping the processing tags.
std::optional<QString> sourceTag(const Note &note);

// The user-facing sentence of an error: the service's own message where it carries one, the
// client's description of its other failures, else `fallback`.
QString errorMessage(const std::exception_ptr &error, const QString &fallback);

// What the store waits on and where it keeps local preferences; tests hand in a ManualClock,
// their own defaults and a fixed calendar.
struct StoreEnvironment
{
    Clock *clock = Clock::system();
    UserDefaults *defaults = nullptr; // the standard defaults when none is given
    NoteContent::NoteCalendar calendar = NoteContent::NoteCalendar::current();
};

// The signed-in account's central state: its notes and their sync with the service, the
// selection, the flags that open modals, the account settings, toasts and the offline flag.
// Lives on the main thread; every wait runs on the injected clock.
//
// Every awaited call is made in a statement of its own and awaited by name: GCC 12 may destroy
// a temporary of a co_await expression twice (an argument copy, a default token), which corrupts
// notes and tokens held by the coroutine.
class WorkspaceStore : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The workspace store is created by the workspace root")

    Q_PROPERTY(QString userId READ userId NOTIFY userChanged)
    Q_PROPERTY(QString userEmail READ userEmail NOTIFY userChanged)
    Q_PROPERTY(QString userName READ userName NOTIFY userChanged)
    Q_PROPERTY(int noteCount READ noteCount NOTIFY notesChanged)
    Q_PROPERTY(bool isLoadingNotes READ isLoadingNotes NOTIFY isLoadingNotesChanged)
    Q_PROPERTY(QString selectedNoteId READ selectedNoteIdText NOTIFY selectedNoteIdChanged)
    Q_PROPERTY(
        QString activeNoteTab READ activeNoteTab WRITE setActiveNoteTab NOTIFY activeNoteTabChanged)
    Q_PROPERTY(QString dateFilterLabel READ dateFilterLabel NOTIFY dateFilterChanged)
    Q_PROPERTY(QString saveStatus READ saveStatusText NOTIFY saveStatusChanged)
    Q_PROPERTY(bool isRegenerating READ isRegenerating NOTIFY regeneratingChanged)
    Q_PROPERTY(int summaryRevision READ summaryRevision NOTIFY summaryRevisionChanged)
    Q_PROPERTY(QString workspaceTab READ workspaceTabText WRITE setWorkspaceTabText NOTIFY
                   workspaceTabChanged)
    Q_PROPERTY(bool isSidebarCollapsed READ isSidebarCollapsed WRITE setSidebarCollapsed NOTIFY
                   isSidebarCollapsedChanged)
    Q_PROPERTY(bool isSearchOpen READ isSearchOpen WRITE setSearchOpen NOTIFY isSearchOpenChanged)
    Q_PROPERTY(bool isCreateOpen READ isCreateOpen WRITE setCreateOpen NOTIFY isCreateOpenChanged)
    Q_PROPERTY(
        bool isSettingsOpen READ isSettingsOpen WRITE setSettingsOpen NOTIFY isSettingsOpenChanged)
    Q_PROPERTY(
        QString settingsTab READ settingsTabText WRITE setSettingsTabText NOTIFY settingsTabChanged)
    Q_PROPERTY(bool isShareOpen READ isShareOpen WRITE setShareOpen NOTIFY isShareOpenChanged)
    Q_PROPERTY(bool isDeleteConfirmOpen READ isDeleteConfirmOpen WRITE setDeleteConfirmOpen NOTIFY
                   isDeleteConfirmOpenChanged)
    Q_PROPERTY(bool isDeleteAccountOpen READ isDeleteAccountOpen WRITE setDeleteAccountOpen NOTIFY
                   isDeleteAccountOpenChanged)
    Q_PROPERTY(bool isAskDrawerOpen READ isAskDrawerOpen WRITE setAskDrawerOpen NOTIFY
                   isAskDrawerOpenChanged)
    Q_PROPERTY(
        bool isTemplateGalleryOpen READ isTemplateGalleryOpen NOTIFY templateGalleryIntentChanged)
    Q_PROPERTY(QString toastText READ toastText NOTIFY toastChanged)
    Q_PROPERTY(bool toastIsError READ toastIsError NOTIFY toastChanged)
    Q_PROPERTY(bool hasToast READ hasToast NOTIFY toastChanged)
    Q_PROPERTY(
        int askConversationEpoch READ askConversationEpoch NOTIFY askConversationEpochChanged)
    Q_PROPERTY(bool isLoadingSettings READ isLoadingSettings NOTIFY isLoadingSettingsChanged)
    Q_PROPERTY(bool settingsLoaded READ settingsLoaded NOTIFY settingsLoadedChanged)
    Q_PROPERTY(QString settingsError READ settingsErrorText NOTIFY settingsErrorChanged)
    Q_PROPERTY(QString savingSettingKey READ savingSettingKeyText NOTIFY savingSettingKeyChanged)
    Q_PROPERTY(QString savedSettingKey READ savedSettingKeyText NOTIFY savedSettingKeyChanged)
    Q_PROPERTY(bool isOffline READ isOffline NOTIFY isOfflineChanged)
    Q_PROPERTY(bool isDeletingNote READ isDeletingNote NOTIFY isDeletingNoteChanged)
    // Uploads under way (a quit asks first) and failed ones that can be tried again, by note id.
    Q_PROPERTY(bool hasRunningUploads READ hasRunningUploads NOTIFY uploadsChanged)
    Q_PROPERTY(QStringList retryableUploads READ retryableUploads NOTIFY uploadsChanged)

public:
    enum class WorkspaceTab { notes, actions, ask };
    enum class SettingsTab {
        account,
        preferences,
        personalization,
        voice,
        notifications,
        connectors,
        about
    };
    enum class SaveStatus { saving, saved, error };
    static constexpr SettingsTab allSettingsTabs[]
        = { SettingsTab::account, SettingsTab::preferences,   SettingsTab::personalization,
            SettingsTab::voice,   SettingsTab::notifications, SettingsTab::connectors,
            SettingsTab::about };

    static QString rawValue(WorkspaceTab tab);
    static std::optional<WorkspaceTab> workspaceTabFromRawValue(QStringView raw);
    static QString rawValue(SettingsTab tab);
    static std::optional<SettingsTab> settingsTabFromRawValue(QStringView raw);

    using Environment = StoreEnvironment;

    WorkspaceStore(VeskoUser user, std::optional<QString> token,
                   APIConfiguration configuration = APIConfiguration::defaultConfiguration(),
                   Environment environment = {}, QObject *parent = nullptr);
    ~WorkspaceStore() override;

    // --- State ---------------------------------------------------------------------------
    const VeskoUser &user() const { return m_user; }
    WorkspaceAPI *api() const { return m_api; }
    NoteAudioPlayers *audioPlayers() const { return m_audioPlayers; }
    NoteCache *cache() const { return m_cache.get(); }
    Clock &clock() const { return *m_clock; }
    // The calendar and zone in which notes fall on days.
    const NoteContent::NoteCalendar &calendar() const { return m_calendar; }
    // How many selections were asked for so far; a change tells that another one was made.
    quint64 selectionRequests() const { return m_selectionRequests; }

    // The connections model lives in a folder built on the store, so it is handed in by whoever
    // makes it; the store asks it to reload on activation (its "reloadIfLoaded" invokable).
    QObject *integrations() const { return m_integrations; }
    void setIntegrations(QObject *integrations) { m_integrations = integrations; }

    std::function<void(bool expired)> onSignOutRequested;
    std::function<void()> onAccountDeleted;

    const QList<Note> &notes() const { return m_notes; }
    bool isLoadingNotes() const { return m_isLoadingNotes; }
    const std::optional<QString> &selectedNoteId() const { return m_selectedNoteId; }
    QString activeNoteTab() const { return m_activeNoteTab; }
    void setActiveNoteTab(const QString &tab);
    const DateFilter &dateFilter() const { return m_dateFilter; }
    void setDateFilter(const DateFilter &filter);
    SaveStatus saveStatus() const { return m_saveStatus; }
    const std::optional<RegeneratingTemplate> &regenerating() const { return m_regenerating; }
    int summaryRevision() const { return m_summaryRevision; }
    WorkspaceTab workspaceTab() const { return m_workspaceTab; }
    void setWorkspaceTab(WorkspaceTab tab);
    bool isSidebarCollapsed() const { return m_isSidebarCollapsed; }
    void setSidebarCollapsed(bool value);
    bool isSearchOpen() const { return m_isSearchOpen; }
    void setSearchOpen(bool value);
    bool isCreateOpen() const { return m_isCreateOpen; }
    void setCreateOpen(bool value);
    bool isSettingsOpen() const { return m_isSettingsOpen; }
    void setSettingsOpen(bool value);
    SettingsTab settingsTab() const { return m_settingsTab; }
    void setSettingsTab(SettingsTab tab);
    bool isShareOpen() const { return m_isShareOpen; }
    void setShareOpen(bool value);
    bool isDeleteConfirmOpen() const { return m_isDeleteConfirmOpen; }
    void setDeleteConfirmOpen(bool value);
    bool isDeleteAccountOpen() const { return m_isDeleteAccountOpen; }
    void setDeleteAccountOpen(bool value);
    bool isAskDrawerOpen() const { return m_isAskDrawerOpen; }
    void setAskDrawerOpen(bool value);
    const std::optional<TemplateGalleryIntent> &templateGalleryIntent() const
    {
        return m_templateGalleryIntent;
    }
    void setTemplateGalleryIntent(std::optional<TemplateGalleryIntent> intent);
    const std::optional<ToastMessage> &toast() const { return m_toast; }
    void clearToast();
    const std::optional<ReadyAlert> &readyAlert() const { return m_readyAlert; }
    void setReadyAlert(std::optional<ReadyAlert> alert);
    int askConversationEpoch() const { return m_askConversationEpoch; }
    const UserSettings &settings() const { return m_settings; }
    bool isLoadingSettings() const { return m_isLoadingSettings; }
    bool settingsLoaded() const { return m_settingsLoaded; }
    const std::optional<QString> &settingsError() const { return m_settingsError; }
    const std::optional<SettingKey> &savingSettingKey() const { return m_savingSettingKey; }
    const std::optional<SettingKey> &savedSettingKey() const { return m_savedSettingKey; }
    const std::optional<TemplateIndex> &templateIndex() const { return m_templateIndex; }
    const QHash<QString, TemplateDetail> &templateDetails() const { return m_templateDetails; }
    bool isOffline() const { return m_isOffline; }
    const std::optional<QString> &cursor() const { return m_cursor; }
    bool supportsChangesFeed() const { return m_supportsChangesFeed; }
    bool isSyncing() const { return m_isSyncing; }
    bool isDeletingNote() const { return m_isDeletingNote; }
    const QHash<QString, QString> &shareURLs() const { return m_shareURLs; }

    // Edits not yet confirmed by the service, one per note (a newer edit of the same note
    // replaces the older one; edits of other notes stay until they are saved). Text edits and
    // structural ones (action items, speakers, a removed tab) alike stay here until a save
    // confirms them, and are kept on disk beside the note cache, apart from the service's state,
    // so that a failed save, a quit or a crash loses none of them.
    const QHash<QString, Note> &pendingSaves() const { return m_pendingSaves; }
    std::optional<Note> pendingSave(const QString &noteId) const;
    const QHash<QString, Note> &serverBase() const { return m_serverBase; }
    const QSet<QString> &inFlightSaves() const { return m_inFlightSaves; }
    QStringList uploadIds() const;

    // --- Lifecycle -----------------------------------------------------------------------
    // Loads the cached notes, registers the application observers, syncs once, loads the
    // settings and starts polling every 30 s.
    QCoro::Task<> start();
    // Ends all background work and removes the account's cached notes and temporary audio. Edits
    // the service has not confirmed stay in the account's folder for its next sign-in.
    QCoro::Task<> stop();
    // Stops polling, observers, a running sync, uploads and players; the data stays in memory and
    // nothing is written to the account's files any more.
    void teardown();
    bool isTornDown() const { return m_isTornDown; }
    void scheduleCacheSave();
    // Prepares the audio player of a ready note that has audio.
    void audioPlayer(const Note &note);

    // The application became active: sync, refresh the user, reload the connections.
    Q_INVOKABLE void applicationDidBecomeActive();
    // The application is about to quit: write the pending edits, waiting at most `limit`.
    bool applicationWillTerminate(std::chrono::milliseconds limit = std::chrono::seconds(5));

    // --- Sync ----------------------------------------------------------------------------
    QCoro::Task<> sync();
    Q_INVOKABLE void syncNow();
    void merge(QList<Note> incoming, const QStringList &deleted, bool fullSnapshot);
    static void sortNewestFirst(QList<Note> &notes);
    bool isOwnNote(const Note &note) const;
    QCoro::Task<> refreshUser();

    // --- Errors and toasts ---------------------------------------------------------------
    // Routes a failure of any service call: connectivity failures raise the offline flag, a
    // rejected session signs the account out once, anything else toasts unless `silent`.
    void handleError(const std::exception_ptr &error, bool silent);
    void handleError(const VeskoAPIError &error, bool silent)
    {
        handleError(std::make_exception_ptr(error), silent);
    }
    Q_INVOKABLE void showToast(const QString &text, bool persistent = false, bool isError = false);

    // --- Note list and selection ---------------------------------------------------------
    QList<Note> filteredNotes() const;
    // The notes that pass the date filter, as positions in notes(), for readers that would
    // otherwise copy them.
    QList<qsizetype> filteredNoteIndices() const;
    // The days of creation texts in the store's calendar, each text read once; a pass over many
    // notes calls prepareCreationDays() first.
    CreationDays &creationDays() const { return m_creationDays; }
    void prepareCreationDays() const;
    std::optional<Note> selectedNote() const;
    const Note *noteById(const QString &id) const;
    QCoro::Task<> selectNote(QString id);
    QCoro::Task<> openNote(QString id);
    // The same as selectNote, under the name the hub and the chat screens use.
    QCoro::Task<> flushPendingSave(QString unlessSelected)
    {
        return selectNote(std::move(unlessSelected));
    }
    Q_INVOKABLE void requestSelectNote(const QString &id);
    Q_INVOKABLE void requestOpenNote(const QString &id);

    // --- Edits and saves -----------------------------------------------------------------
    Q_INVOKABLE void updateNoteContent(const QString &id, const QString &content);
    Q_INVOKABLE void updateSummaryContent(const QString &noteId, const QString &summaryId,
                                          const QString &content);
    Q_INVOKABLE void updateNoteTitle(const QString &id, const QString &title);
    // `ownerLabel`: absent keeps the owner; present sets it, where an absent inner value clears.
    void setActionItemDone(const QString &noteId, const QString &itemId, std::optional<bool> done,
                           std::optional<ActionItem::Status> status,
                           std::optional<std::optional<QString>> ownerLabel);
    void updateActionItem(const QString &noteId, const QString &itemId, std::optional<bool> done,
                          std::optional<ActionItem::Status> status,
                          std::optional<std::optional<QString>> ownerLabel)
    {
        setActionItemDone(noteId, itemId, done, status, std::move(ownerLabel));
    }
    Q_INVOKABLE void applySpeakerEdit(const QString &noteId, int turnIndex, const QString &label,
                                      bool applyToAll);
    // The turn as an editor opened on it: when the turn at that index has since changed speaker
    // or start (a sync replaced the transcript), the edit is refused instead of landing on
    // whoever holds the index now. Returns whether the edit was taken.
    struct SpeakerEditTurn
    {
        QString speakerId;
        double start = 0;
    };
    bool applySpeakerEdit(const QString &noteId, int turnIndex, const QString &label,
                          bool applyToAll, const std::optional<SpeakerEditTurn> &turn);
    // Writes every pending edit now. True when nothing was pending or all of it was saved.
    QCoro::Task<bool> flushPendingSave();
    Q_INVOKABLE void requestFlushPendingSave();
    QCoro::Task<> signOut();
    Q_INVOKABLE void requestSignOut();
    // What a sign-out tells the user when edits of `notes` notes could not be sent before it,
    // `keptHere` saying whether this computer's disk holds them.
    static QString unsentEditsMessage(qsizetype notes, bool keptHere = true);
    // What the user is told when the file of unsent edits did not read whole: the edits it lost
    // (named by their note's title, looked up in `notes` by id where the record lost it too) and
    // where the file was set aside. Empty when all of it read.
    static QString damagedPendingMessage(const NoteCache::PendingFile &file,
                                         const QList<Note> &notes);
    // Whether the edits the service has not confirmed are on disk as they stand (the last write
    // of their file succeeded).
    bool arePendingEditsOnDisk() const;
    // Saves of one note run one after another: a save that finds another of the same note under
    // way waits for it and then sends the newest local state on the version it returned. Once
    // sent, a save runs to its end; a newer edit never cuts it short, since the service may have
    // written it already.
    QCoro::Task<bool> saveNote(Note note, bool updatesStatus);
    void saveEditedNote(const Note &note);
    void applySavedNote(const Note &saved);
    void replaceMergedNote(const Note &merged);
    using MergeReport = vesko::MergeReport;
    static Note mergeNoteVersions(const Note &local, const std::optional<Note> &base,
                                  const Note &remote, MergeReport *report = nullptr);

    // --- Recording upload ----------------------------------------------------------------
    using UploadCompletion = std::function<void(UploadOutcome)>;
    // `noteId` names the placeholder (and the note at the service) when the caller keeps it, as
    // an upload sent again after a quit does; a note of that id already shown is replaced.
    void uploadRecording(const QString &fileURL, int durationSeconds, const QString &templateId,
                         const QString &sourceName,
                         std::optional<QDateTime> startedAt = std::nullopt,
                         std::optional<QString> statusText = std::nullopt,
                         bool deleteFileAfterUpload = false, UploadCompletion completion = {},
                         std::optional<QString> noteId = std::nullopt);
    // A new id for a note made here: "note-", milliseconds since 1970, "-" and 5 characters.
    static QString newLocalNoteId(const QDateTime &now);
    // Stops a running upload; its placeholder goes away and the recording is kept.
    void cancelUpload(const QString &placeholderId);
    bool hasRunningUploads() const { return !m_uploadTasks.empty(); }
    QStringList retryableUploads() const;
    // Sends a failed upload again, under the same placeholder (its failure card's button).
    Q_INVOKABLE void retryUpload(const QString &noteId);
    // `askedAt`: the store's stamp when the upload went out (see applyServerNote).
    QCoro::Task<> applyUploadedNote(Note note, QString placeholderId, quint64 askedAt = 0);
    void failUpload(const QString &noteId, const QString &noteText, const QString &toastText);

    // --- Summaries -----------------------------------------------------------------------
    bool canRegenerate(const Note &note) const;
    QCoro::Task<> generateDefaultSummary(Note note);
    // Throws VeskoAPIError::server when the note has no transcript.
    QCoro::Task<> regenerateSummary(QString templateId, QString templateName);
    Q_INVOKABLE void removeSummaryTab(const QString &noteId, const QString &summaryId);
    // Returns what the user is to hear of merging it into an unsaved edit (empty: nothing).
    // `askedAt` is the store's stamp when the request went out: a copy older than one learned
    // since is an answer overtaken by newer copies, which hold what it wrote. The default takes
    // every older copy for one.
    QCoro::Task<QString> applyServerNote(Note note, quint64 askedAt = 0);

    // --- Sharing, templates, deletion ----------------------------------------------------
    QString shareURL(const Note &note) const;
    // Changes of one note's access go out one after another, in the order they were asked for.
    QCoro::Task<bool> setLinkAccess(QString noteId, bool isShared);
    struct WriteTurn;
    QCoro::Task<bool> sendShareInvite(QString email, QString noteId);
    QCoro::Task<> removeShareAccess(QString email, QString noteId);
    void applyShareState(const ShareState &state, const QString &noteId);
    // Throws what the service client threw.
    QCoro::Task<TemplateIndex> loadTemplateIndex();
    QCoro::Task<TemplateDetail> loadTemplateDetail(QString id);
    QCoro::Task<> deleteSelectedNote();
    Q_INVOKABLE void requestDeleteSelectedNote();
    QCoro::Task<std::optional<QString>> deleteAccount(QString confirmEmail);

    // --- Settings ------------------------------------------------------------------------
    QCoro::Task<> loadSettings();
    Q_INVOKABLE void requestLoadSettings();
    void setSetting(SettingKey key, bool boolValue);
    void setSetting(SettingKey key, const QString &stringValue);
    // A literal would otherwise pick the Bool overload.
    void setSetting(SettingKey key, const char *stringValue) = delete;
    Q_INVOKABLE void setVoiceProfileEnrolled(bool enrolled);
    // The same for views, by the setting's JSON key; false for a key that is no setting of that
    // type.
    Q_INVOKABLE bool setBoolSetting(const QString &key, bool value);
    Q_INVOKABLE bool setStringSetting(const QString &key, const QString &value);
    // The current value of a setting by its JSON key ("voiceProfileEnrolled" included).
    Q_INVOKABLE QVariant settingValue(const QString &key) const;
    // Every assignment of the settings goes through here, so that the theme follows.
    void assignSettings(const UserSettings &settings);

    // The base address of share links.
    static QString webHost();

Q_SIGNALS:
    void userChanged();
    void notesChanged();
    void isLoadingNotesChanged();
    void selectedNoteIdChanged();
    void activeNoteTabChanged();
    void dateFilterChanged();
    void saveStatusChanged();
    void regeneratingChanged();
    void summaryRevisionChanged();
    void workspaceTabChanged();
    void isSidebarCollapsedChanged();
    void isSearchOpenChanged();
    void isCreateOpenChanged();
    void isSettingsOpenChanged();
    void settingsTabChanged();
    void isShareOpenChanged();
    void isDeleteConfirmOpenChanged();
    void isDeleteAccountOpenChanged();
    void isAskDrawerOpenChanged();
    void templateGalleryIntentChanged();
    void toastChanged();
    void readyAlertChanged();
    void askConversationEpochChanged();
    void settingsChanged();
    void isLoadingSettingsChanged();
    void settingsLoadedChanged();
    void settingsErrorChanged();
    void savingSettingKeyChanged();
    void savedSettingKeyChanged();
    void templateIndexChanged();
    void isOfflineChanged();
    void isDeletingNoteChanged();
    void shareURLsChanged();
    void uploadsChanged();

private:
    struct UploadJob;
    // Waits until no save of the note is under way; resumed from the event loop.
    struct SaveTurn
    {
        WorkspaceStore *store;
        QString noteId;
        bool await_ready() const noexcept;
        void await_suspend(std::coroutine_handle<> waiter);
        void await_resume() const noexcept { }
    };

    // Property plumbing for QML.
    QString userId() const;
    QString userEmail() const;
    QString userName() const;
    int noteCount() const { return int(m_notes.size()); }
    QString selectedNoteIdText() const { return m_selectedNoteId.value_or(QString()); }
    QString dateFilterLabel() const { return m_dateFilter.label(); }
    QString saveStatusText() const;
    bool isRegenerating() const { return m_regenerating.has_value(); }
    QString workspaceTabText() const { return rawValue(m_workspaceTab); }
    void setWorkspaceTabText(const QString &raw);
    QString settingsTabText() const { return rawValue(m_settingsTab); }
    void setSettingsTabText(const QString &raw);
    bool isTemplateGalleryOpen() const { return m_templateGalleryIntent.has_value(); }
    QString toastText() const { return m_toast ? m_toast->text : QString(); }
    bool toastIsError() const { return m_toast && m_toast->markedError; }
    bool hasToast() const { return m_toast.has_value(); }
    QString settingsErrorText() const { return m_settingsError.value_or(QString()); }
    QString savingSettingKeyText() const
    {
        return m_savingSettingKey ? vesko::rawValue(*m_savingSettingKey) : QString();
    }
    QString savedSettingKeyText() const
    {
        return m_savedSettingKey ? vesko::rawValue(*m_savedSettingKey) : QString();
    }

    // Setters that compare, assign and emit.
    void setNotes(QList<Note> notes);
    void replaceNote(qsizetype index, const Note &note);
    qsizetype indexOfNote(const QString &id) const;
    void setIsLoadingNotes(bool value);
    void setSelectedNoteId(std::optional<QString> id);
    void setSaveStatus(SaveStatus status);
    void setRegenerating(std::optional<RegeneratingTemplate> value);
    void bumpSummaryRevision();
    void bumpAskConversationEpoch();
    void setToast(std::optional<ToastMessage> toast);
    void setIsLoadingSettings(bool value);
    void setSettingsLoaded(bool value);
    void setSettingsError(std::optional<QString> error);
    void setSavingSettingKey(std::optional<SettingKey> key);
    void setSavedSettingKey(std::optional<SettingKey> key);
    void setIsOffline(bool value);
    void setIsDeletingNote(bool value);
    void setShareURL(const QString &noteId, const QString &url);

    void storeThemePreference(const QString &themePreference);
    QSet<QString> protectedIds() const;
    QCoro::Task<bool> runFeedPass();
    QCoro::Task<bool> runListPass();
    QCoro::Task<bool> runFreshFeedPass();
    struct FeedRead
    {
        QList<Note> notes;
        QStringList deletedIds;
        QString cursor;
        // When the page of each note was asked for (the store's stamp at the request).
        QHash<QString, quint64> readAt;
    };
    // Reads the change feed from `cursor` to its last page; nothing when the store went away.
    QCoro::Task<std::optional<FeedRead>> readWholeFeed(std::optional<QString> cursor);
    QCoro::Task<> finishSync(bool wasOffline);
    // Readies one page for the merge while the next one is on its way: cleans its action items
    // and learns its creation instant, so that the merge itself stays short.
    void prepareIncoming(QList<Note> &page);
    // Merges notes whose action items are clean; records the service's versions. `readAt` tells
    // when each note's page was asked for (`readAtOtherwise` for notes it does not name).
    void mergeNotes(QList<Note> incoming, const QStringList &deleted, bool fullSnapshot,
                    const QHash<QString, quint64> &readAt, quint64 readAtOtherwise);
    void registerLifecycleObservers();
    void startPolling();
    void startDebouncedSave(const QString &noteId);
    void setPendingSave(const Note &note);
    void clearPendingSave(const QString &noteId);
    void endSaveTurn(const QString &noteId);
    // Pending edits whose save failed or never started: no save under way, no debounce running.
    bool hasUnsentEdits() const;
    void schedulePendingWrite();
    void writePendingEdits();
    QList<NoteCache::PendingEdit> pendingEditsWithBases() const;
    // The service's state of the notes: a note with a pending edit is cached as the version the
    // edit was made on, never with the edit folded in.
    QList<Note> notesForCache() const;
    // Puts the edits an earlier run left on disk into `notes` and among the pending saves.
    void restorePendingEdits(const QList<NoteCache::PendingEdit> &edits, QList<Note> &notes);
    // Shows the notice once nothing else is on screen.
    void showHeldNotice();
    // The service answered a save with a conflict: merges the newest local state with the
    // service's and decides whether another device really changed anything.
    QCoro::Task<> applyConflict(Note remote, Note &sending, bool &foreignChange,
                                MergeReport &report);
    // A note no longer held back by an edit or a save takes the newest copy the sync kept apart.
    void adoptNewestRemote(const QString &noteId);
    // A whole copy of a note that answers a request of ours (a summary written, a recording
    // processed), taken without going back behind a newer copy known here. Returns what the
    // user is to hear of merging it into an unsaved edit.
    QCoro::Task<QString> takeAnsweredCopy(Note copy, quint64 askedAt);
    // The newest version of the note known here: confirmed, shown or kept apart by the sync.
    std::optional<qint64> newestVersionKnown(const QString &noteId) const;
    // Whether a copy answering a request asked at `askedAt` is older than one learned since.
    bool isOvertaken(const Note &copy, quint64 askedAt) const;
    // A summary asked for: until its answer comes, a copy of the service may hold what it wrote.
    // Returns the request's stamp.
    quint64 beginSummaryRequest(const QString &noteId, NoteMerge::SummaryRequest what);
    // Its answer came, or its failure: one that may have come after the service wrote it leaves
    // it among the requests of unknown fate until the service's copy settles the note's base.
    void endSummaryRequest(const QString &noteId, quint64 askedAt,
                           const std::exception_ptr &failure = {});
    QList<NoteMerge::SummaryRequest> summaryRequestsOf(const QString &noteId) const;
    void changeSetting(SettingKey key, const JSONValue &value,
                       const std::function<void(UserSettings &)> &apply);
    QCoro::Task<> sendSetting(SettingKey key, JSONValue value, quint64 token,
                              std::chrono::milliseconds startedAt);
    UserSettings keepingSettingsInFlight(UserSettings fromService) const;
    void startUpload(std::shared_ptr<UploadJob> job);
    static QCoro::Task<> runUpload(QPointer<WorkspaceStore> store, std::shared_ptr<UploadJob> job,
                                   CancellationToken token);
    QCoro::Task<> removeTabAndSave(Note changed, Note original, QString summaryId,
                                   std::optional<QString> name);
    void windUpDeletedAccount();

    // Declaration order follows what the store is made of: user, client, registries, cache.
    Clock *m_clock;
    UserDefaults *m_defaults;
    NoteContent::NoteCalendar m_calendar;
    VeskoUser m_user;
    WorkspaceAPI *m_api = nullptr;
    QPointer<QObject> m_integrations;
    NoteAudioPlayers *m_audioPlayers = nullptr;
    std::shared_ptr<NoteCache> m_cache;

    QList<Note> m_notes;
    bool m_isLoadingNotes = false;
    std::optional<QString> m_selectedNoteId;
    QString m_activeNoteTab = QStringLiteral("summary");
    DateFilter m_dateFilter;
    SaveStatus m_saveStatus = SaveStatus::saved;
    std::optional<RegeneratingTemplate> m_regenerating;
    int m_summaryRevision = 0;
    WorkspaceTab m_workspaceTab = WorkspaceTab::notes;
    bool m_isSidebarCollapsed = false;
    bool m_isSearchOpen = false;
    bool m_isCreateOpen = false;
    bool m_isSettingsOpen = false;
    SettingsTab m_settingsTab = SettingsTab::account;
    bool m_isShareOpen = false;
    bool m_isDeleteConfirmOpen = false;
    bool m_isDeleteAccountOpen = false;
    bool m_isAskDrawerOpen = false;
    std::optional<TemplateGalleryIntent> m_templateGalleryIntent;
    std::optional<ToastMessage> m_toast;
    std::optional<ReadyAlert> m_readyAlert;
    int m_askConversationEpoch = 0;
    // Counts selections as they are asked for, so that of quick successive ones the last asked
    // wins, whichever pending save finishes last.
    quint64 m_selectionRequests = 0;
    UserSettings m_settings;
    bool m_isLoadingSettings = false;
    bool m_settingsLoaded = false;
    std::optional<QString> m_settingsError;
    std::optional<SettingKey> m_savingSettingKey;
    std::optional<SettingKey> m_savedSettingKey;
    std::optional<TemplateIndex> m_templateIndex;
    QHash<QString, TemplateDetail> m_templateDetails;
    bool m_isOffline = false;
    std::optional<QString> m_cursor;
    bool m_supportsChangesFeed = true;
    KeptTask m_syncTask;
    bool m_isSyncing = false;
    // A pass is reading the service's changes (the part of it before its merge).
    bool m_isReadingChanges = false;
    QCoro::Task<bool> readChanges();
    // Cancelled by teardown(): a pass under way, or a setting's save waiting to show "saved",
    // ends without touching the store.
    CancellationSource m_syncCancel;
    bool m_isTornDown = false;
    bool m_pendingWriteScheduled = false;
    QHash<QString, std::deque<std::coroutine_handle<>>> m_saveWaiters;
    // What a conflict's merge is based on, per note: writes of ours of unknown fate (recorded
    // before each goes out and dropped at a definite answer, each with the version it was made
    // on), copies of the service the text shown was merged onto since its base (a summary
    // written while an edit waited), and copies the service showed meanwhile of the version
    // such a write would have made, which prove whether it arrived. Forgotten once the
    // service's answer settles the note's base again.
    struct UnconfirmedWrite
    {
        Note note;
        // Tries of it still unanswered: one answered for certain says nothing of the others.
        int triesOut = 1;
    };
    QHash<QString, QList<UnconfirmedWrite>> m_unconfirmedWrites;
    // Counts a try of `written` among `writes`: a write sent again (the same version, the same
    // fields) is the same write. Whether it is a write not there before.
    static bool addTry(QList<UnconfirmedWrite> &writes, const Note &written);
    QHash<QString, QList<Note>> m_rebasedOnto;
    // Notes whose edit came back from a damaged file without the copies it was made on: until
    // the service's answer settles their base, a conflict keeps both sides where they differ.
    QSet<QString> m_copiesLost;
    QHash<QString, QList<Note>> m_seenCopies;
    // Summaries asked for per note, by their stamp, that no answer has accounted for yet.
    struct SummaryRequestOut
    {
        quint64 askedAt = 0;
        NoteMerge::SummaryRequest what;
        bool answerLost = false;
    };
    QHash<QString, QList<SummaryRequestOut>> m_summaryRequests;
    QList<Note> unconfirmedWritesOf(const QString &noteId) const;
    void rememberUnconfirmedWrite(const Note &written);
    // The service answered the save of `written` for certain (it refused it, or it never left).
    void forgetUnconfirmedWrite(const Note &written);
    void rememberSeenCopy(const Note &copy);
    // The versions of the service's copies that can tell whether a write of ours arrived.
    QSet<qint64> decidingVersions(const QString &noteId) const;
    // Drops the writes that a copy of the service proves never arrived.
    void pruneDisprovedWrites(const QString &noteId);
    void forgetWriteHistory(const QString &noteId);
    NoteMerge::MergeBase mergeBaseFor(const Note &remote) const;
    // After a save whose answer was lost: one pass that learns what the service holds now. A
    // read under way then was asked for before the write and cannot tell: it reads once more.
    QCoro::Task<> readAfterLostAnswer();
    bool m_readAgain = false;
    QList<QMetaObject::Connection> m_lifecycleObservers;
    QHash<QString, Note> m_pendingSaves;
    std::map<QString, std::unique_ptr<KeptTask>> m_saveTasks;
    QHash<QString, Note> m_serverBase;
    // The newest copy the service sent of a note whose local state is protected from the sync
    // (its base stays the version the edit was made on): what the cache holds of that note, so
    // that the cursor stored beside it never passes a version the file lacks.
    QHash<QString, Note> m_newestRemote;
    // Orders page requests and the moments a note's version became known locally: a page asked
    // for before a save returned may be older than that save, one asked for later cannot be.
    quint64 m_stamp = 0;
    QHash<QString, quint64> m_versionLearned;
    QSet<QString> m_inFlightSaves;
    std::map<QString, std::unique_ptr<KeptTask>> m_uploadTasks;
    // Failed uploads by placeholder id, kept for a retry while the store lives.
    std::map<QString, std::shared_ptr<UploadJob>> m_failedUploads;
    quint64 m_settingsSaveToken = 0;
    // The saves of each setting: the newest one's number, how many are under way, and whether
    // the newest failed.
    struct SettingWrites
    {
        quint64 latest = 0;
        int inFlight = 0;
        bool latestFailed = false;
    };
    QHash<SettingKey, SettingWrites> m_settingWrites;
    // The last write asked for of each setting, for the next one to wait on.
    QHash<SettingKey, std::weak_ptr<WriteTurn>> m_settingTurns;
    // The settings as the service last reported them; a failed save restores its setting from
    // here. Taken from what shows when the first save starts before any answer came.
    std::optional<UserSettings> m_serviceSettings;
    bool m_didRequestSignOut = false;
    KeptTask m_savedSettingTask;
    KeptTask m_toastTask;
    // A notice of the start (the file of unsent edits was damaged) waiting for the toasts of the
    // edits sent meanwhile to go, so that neither hides the other.
    std::optional<QString> m_heldNotice;
    bool m_heldNoticeDue = false;
    KeptTask m_cacheTask;
    bool m_isDeletingNote = false;
    QHash<QString, QString> m_shareURLs;
    // The last access change asked for of each note, for the next one to wait on.
    QHash<QString, std::weak_ptr<WriteTurn>> m_linkAccessTurns;
    // Creation instants by creation text: every pass sorts the whole account, and parsing a date
    // costs more than everything else the merge does with a note.
    QHash<QString, qint64> m_createdAtInstants;
    // Days of creation texts for the date filter and the notes list; a cache, hence mutable.
    mutable CreationDays m_creationDays;
};

using WorkspaceTab = WorkspaceStore::WorkspaceTab;
using SettingsTab = WorkspaceStore::SettingsTab;
using SaveStatus = WorkspaceStore::SaveStatus;

} // namespace vesko
