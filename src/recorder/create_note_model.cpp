/*
 * Keeps the new-note modal's choices in UserDefaults and turns its clicks, keys and drops into
 * calls on the store, the recorder and the imports. Tab and template are read from the defaults on
 * demand: a setter writes there, and valueChanged comes back to refresh the chips and notify the
 * views. Recorder figures are likewise computed when read, with recorderChanged prompting the
 * re-read. Starting and stopping run in free coroutines that hold guarded pointers to the store
 * and coordinator but none to the model, so they can finish after it has gone.
 */
#include "recorder/create_note_model.h"

#include "platform/user_defaults.h"
#include "recorder/audio_file_picker.h"
#include "recorder/recorder_rules.h"
#include "recorder/unsent_imports.h"

#include <QFileInfo>
#include <QGuiApplication>
#include <QLoggingCategory>
#include <QMimeDatabase>

namespace vesko {

Q_LOGGING_CATEGORY(lcCreateNote, "ai.tarnwick.app.CreateNote")

namespace {

const QString kTabKey = QStringLiteral("createNote.tab");
const QString kTemplateIdKey = QStringLiteral("createNote.templateId");
const QString kTemplateNameKey = QStringLiteral("createNote.templateName");

QString notAudioMessage(const QUrl &file)
{
    return QStringLiteral("\u201C%1\u201D isn\u2019t an audio file. Choose a recording such as an "
                          "MP3, WAV or WEBM file.")
        .arg(QFileInfo(file.toLocalFile()).fileName());
}

// The coordinator is used before the first suspension, so the caller must pass a live one. The
// store may vanish during the wait and is tested again afterwards. A failed start leaves the modal
// open.
QCoro::Task<> runStart(QPointer<MeetingCoordinator> meetings, QPointer<WorkspaceStore> store)
{
    QCoro::Task<bool> starting = meetings->startRecording(std::nullopt);
    const bool started = co_await starting;
    if (started && store)
        store->setCreateOpen(false);
}

// The choice is held by value, so a template change while the recorder is stopping does not alter
// the note being saved. The modal stays open unless the save succeeded.
QCoro::Task<> runStop(QPointer<MeetingCoordinator> meetings, QPointer<WorkspaceStore> store,
                      TemplateChoice choice)
{
    QCoro::Task<bool> stopping = meetings->stopRecording(choice.id, choice.name);
    const bool saved = co_await stopping;
    if (saved && store)
        store->setCreateOpen(false);
}

} // namespace

int TemplateChipsModel::rowCount(const QModelIndex &parent) const
{
    // A list has no children below its rows, so a valid parent gives 0.
    return parent.isValid() ? 0 : int(m_chips.size());
}

QVariant TemplateChipsModel::data(const QModelIndex &index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const TemplateChoice &chip = m_chips[index.row()];
    switch (role) {
    case IdRole:
        return chip.id;
    case Qt::DisplayRole:
    case NameRole:
        return chip.name;
    case SelectedRole:
        return chip.id == m_selectedId;
    default:
        return {};
    }
}

QHash<int, QByteArray> TemplateChipsModel::roleNames() const
{
    return { { IdRole, "chipId" }, { NameRole, "name" }, { SelectedRole, "selected" } };
}

void TemplateChipsModel::setChips(const QList<TemplateChoice> &chips, const QString &selectedId)
{
    // With the same chips, just the selected role is announced, which lets views keep their
    // delegates instead of rebuilding them as a reset would.
    if (chips == m_chips) {
        if (selectedId != m_selectedId) {
            m_selectedId = selectedId;
            // An empty list has no first or last row to name in dataChanged.
            if (!m_chips.isEmpty())
                Q_EMIT dataChanged(index(0), index(int(m_chips.size()) - 1), { SelectedRole });
        }
        return;
    }
    beginResetModel();
    m_chips = chips;
    m_selectedId = selectedId;
    endResetModel();
}

CreateNoteModel::CreateNoteModel(QObject *parent)
    : CreateNoteModel(nullptr, nullptr, UserDefaults::standard(), parent)
{
}

// The defaults are held as a plain pointer and used throughout, so they must not be null and must
// outlive this model; the store and coordinator may be null or go away earlier.
CreateNoteModel::CreateNoteModel(WorkspaceStore *store, MeetingCoordinator *meetings,
                                 UserDefaults *defaults, QObject *parent)
    : QObject(parent)
    , m_store(store)
    , m_meetings(meetings)
    , m_defaults(defaults)
{
    // Listening to the defaults rather than signalling from the setters also catches writes made
    // elsewhere. The chips are refreshed before templateChanged, so its handlers find both in
    // step.
    connect(defaults, &UserDefaults::valueChanged, this, [this](const QString &key) {
        if (key == kTabKey)
            Q_EMIT tabChanged();
        if (key == kTemplateIdKey || key == kTemplateNameKey) {
            refreshChips();
            Q_EMIT templateChanged();
        }
    });
    followRecorder();
    refreshChips();
}

void CreateNoteModel::setStore(WorkspaceStore *store)
{
    if (store == m_store)
        return;
    m_store = store;
    Q_EMIT storeChanged();
}

void CreateNoteModel::setMeetings(MeetingCoordinator *meetings)
{
    if (meetings == m_meetings)
        return;
    m_meetings = meetings;
    Q_EMIT meetingsChanged();
    followRecorder();
    // The figures now come from another recorder, or from none, so views must re-read them even
    // though no recorder signal fired.
    Q_EMIT recorderChanged();
}

void CreateNoteModel::followRecorder()
{
    // The stored handles cut the links to the previous recorder; otherwise it would go on sending
    // recorderChanged after a switch of coordinator.
    for (const QMetaObject::Connection &connection : std::as_const(m_recorderConnections))
        disconnect(connection);
    m_recorderConnections.clear();
    if (!m_meetings)
        return;
    MeetingRecorder *recorder = m_meetings->recorder();
    // The three signals are looped over as one list, which works because their member pointers
    // share a type.
    for (auto signal : { &MeetingRecorder::phaseChanged, &MeetingRecorder::systemAudioChanged,
                         &MeetingRecorder::startedAtChanged })
        m_recorderConnections.append(
            connect(recorder, signal, this, &CreateNoteModel::recorderChanged));
}

QString CreateNoteModel::tab() const
{
    // The round trip through the enum means a missing or unknown stored text still yields the name
    // of a real tab.
    return createNoteTabRaw(createNoteTabFromRaw(m_defaults->string(kTabKey)));
}

void CreateNoteModel::setTab(const QString &tab)
{
    const QString raw = createNoteTabRaw(createNoteTabFromRaw(tab));
    // Compared with the stored text, not with tab(): when nothing is stored yet, choosing the tab
    // already shown still writes it. The write leads to tabChanged through the defaults.
    if (raw == m_defaults->string(kTabKey))
        return;
    m_defaults->setValue(kTabKey, raw);
}

QString CreateNoteModel::templateId() const
{
    return m_defaults->string(kTemplateIdKey, QStringLiteral("default-summary"));
}

QString CreateNoteModel::templateName() const
{
    return m_defaults->string(kTemplateNameKey, QStringLiteral("Default Summary"));
}

void CreateNoteModel::setErrorMessage(const QString &message)
{
    if (message == m_errorMessage)
        return;
    m_errorMessage = message;
    Q_EMIT errorMessageChanged();
}

void CreateNoteModel::setGalleryOpen(bool open)
{
    if (open == m_isGalleryOpen)
        return;
    // The template of a running recording cannot change from here, the gallery included.
    if (open && isTemplateLocked())
        return;
    m_isGalleryOpen = open;
    if (open) {
        // A new gallery at each opening; the last one goes once its view has gone, and its apply
        // (already run to its end by then) finds it gone.
        if (m_gallery)
            m_gallery->deleteLater();
        m_gallery = new TemplateGalleryModel(this);
        m_gallery->setStore(m_store);
        m_gallery->setConfiguration(TemplateGalleryConfiguration::forNewRecordings(templateId()));
        // The gallery's actions may run late, so they hold a guarded pointer instead of a bare
        // this.
        const QPointer<CreateNoteModel> guard(this);
        m_gallery->setApplyAction([guard](TemplateChoice choice) {
            return applyChosenTemplate(guard, std::move(choice));
        });
        // This action can be called from within the gallery's own code, which is why closing uses
        // deleteLater rather than deleting the object under its caller.
        m_gallery->setCloseAction([guard] {
            if (guard)
                guard->setGalleryOpen(false);
        });
    } else if (m_gallery) {
        // The object lives until the event loop runs, so gallery() still returns it while the
        // signal below is handled; the QPointer then clears itself.
        m_gallery->deleteLater();
    }
    Q_EMIT isGalleryOpenChanged();
}

// Static, with its arguments copied into the coroutine, so it needs no live model. There is
// nothing to await: the choice is applied during the call, and the task form merely suits the
// gallery's action type.
QCoro::Task<> CreateNoteModel::applyChosenTemplate(QPointer<CreateNoteModel> model,
                                                   TemplateChoice choice)
{
    if (model)
        model->applyGalleryChoice(choice);
    co_return;
}

bool CreateNoteModel::isTemplateLocked() const
{
    // Starting and Stopping lock the template as well as Recording. isRecordingLook differs: it
    // leaves Stopping out.
    return m_meetings && m_meetings->recorder()->phase() != MeetingRecorder::Phase::Idle;
}

QList<TemplateChoice> CreateNoteModel::templateChips() const
{
    // The namespace must be spelled out, because this method hides the free function of the same
    // name.
    return vesko::templateChips(templateId(), templateName());
}

bool CreateNoteModel::isRecordingLook() const
{
    if (!m_meetings)
        return false;
    const auto phase = m_meetings->recorder()->phase();
    return phase == MeetingRecorder::Phase::Recording || phase == MeetingRecorder::Phase::Starting;
}

int CreateNoteModel::recorderSeconds() const
{
    // Without a coordinator the elapsed time counts as 0, and the time text and accessible label
    // follow from that.
    return recorderBoxSeconds(m_meetings ? m_meetings->recorder()->elapsed() : 0);
}

QString CreateNoteModel::recorderTime() const
{
    return recorderBoxTime(recorderSeconds());
}

QString CreateNoteModel::recorderTimeAccessibleLabel() const
{
    return recorderBoxAccessibleLabel(recorderSeconds());
}

QString CreateNoteModel::hintText() const
{
    if (!m_meetings)
        return recordingHintText(MeetingRecorder::Phase::Idle, MeetingRecorder::SystemAudio::Off);
    const MeetingRecorder *recorder = m_meetings->recorder();
    return recordingHintText(recorder->phase(), recorder->systemAudio());
}

void CreateNoteModel::close()
{
    if (m_store)
        m_store->setCreateOpen(false);
}

void CreateNoteModel::selectTemplate(const QString &id, const QString &name)
{
    if (isTemplateLocked())
        return;
    // These are two separate writes, so templateChanged fires twice, the first time with the new
    // id beside the old name. Handlers must bear that mix.
    m_defaults->setValue(kTemplateIdKey, id);
    m_defaults->setValue(kTemplateNameKey, name);
}

void CreateNoteModel::applyGalleryChoice(const QString &id, const QString &name)
{
    applyGalleryChoice(TemplateChoice { id, name });
}

void CreateNoteModel::applyGalleryChoice(const TemplateChoice &choice)
{
    m_defaults->setValue(kTemplateIdKey, choice.id);
    m_defaults->setValue(kTemplateNameKey, choice.name);
    setGalleryOpen(false);
}

bool CreateNoteModel::handleEscape(bool anotherDialogOpen)
{
    // Returning false leaves the key unhandled, so the layer above can take it.
    if (anotherDialogOpen
        || (m_store && (m_store->isSearchOpen() || m_store->isDeleteConfirmOpen())))
        return false;
    // One layer a key: the gallery over the modal closes alone.
    if (m_isGalleryOpen) {
        setGalleryOpen(false);
        return true;
    }
    close();
    return true;
}

bool CreateNoteModel::handleKey(int key)
{
    if (key != Qt::Key_Escape)
        return false;
    // The open panel may be a modal window of this application; Escape then belongs to it and must
    // not close the modal beneath.
    return handleEscape(QGuiApplication::modalWindow() != nullptr);
}

void CreateNoteModel::toggleRecording()
{
    if (!m_meetings)
        return;
    switch (m_meetings->recorder()->phase()) {
    case MeetingRecorder::Phase::Idle:
        // A message from an earlier attempt is cleared before a new one begins.
        setErrorMessage(QString());
        runStart(m_meetings, m_store);
        break;
    case MeetingRecorder::Phase::Recording:
        // Id and name are read now, at the click, and travel with the stop.
        runStop(m_meetings, m_store, TemplateChoice { templateId(), templateName() });
        break;
    // A click during a transition is dropped, so a second start or stop cannot overlap the one
    // under way.
    case MeetingRecorder::Phase::Starting:
    case MeetingRecorder::Phase::Stopping:
        break;
    }
}

void CreateNoteModel::importAudio(const QUrl &file)
{
    // A remote address returns before the banner is touched, so an earlier message stays.
    if (!file.isLocalFile())
        return;
    setErrorMessage(QString());
    // The account's imports keep it until the service has the note; it outlives the modal.
    if (UnsentImports *imports = UnsentImports::of(m_store))
        imports->importAudio(file.toLocalFile(), TemplateChoice { templateId(), templateName() });
}

bool CreateNoteModel::acceptsDrop(const QList<QUrl> &urls) const
{
    // One local file is enough, whatever its type; the type is examined on the drop itself.
    return std::any_of(urls.cbegin(), urls.cend(),
                       [](const QUrl &url) { return url.isLocalFile(); });
}

bool CreateNoteModel::handleDrop(const QList<QUrl> &urls)
{
    // Just the first local file counts. For a web link, notes.pdf and talk.mp3, the link is
    // skipped and notes.pdf is taken; as it is not audio nothing is imported, talk.mp3 included,
    // yet the drop is reported as handled.
    const auto first = std::find_if(urls.cbegin(), urls.cend(),
                                    [](const QUrl &url) { return url.isLocalFile(); });
    if (first == urls.cend())
        return false;
    if (isAudioFile(*first))
        importAudio(*first);
    return true;
}

QStringList CreateNoteModel::pickFilters() const
{
    QStringList globs;
    const QMimeDatabase database;
    for (const QMimeType &type : database.allMimeTypes()) {
        if (isAudioMimeType(type))
            globs.append(type.globPatterns());
    }
    // Several MIME types can share a pattern, so repeats are removed; sorting then gives a steady
    // order. Patterns *.wav and *.mp3 end as "Audio files (*.mp3 *.wav)".
    globs.removeDuplicates();
    globs.sort();
    return { QStringLiteral("Audio files (%1)").arg(globs.join(QLatin1Char(' '))) };
}

void CreateNoteModel::pickAudioFile()
{
    // The hook is a replaceable std::function, and calling an empty one would throw.
    if (!audioFilePicker())
        return;
    // The panel answers from the event loop, by which time the modal and this model may be gone.
    QPointer<CreateNoteModel> self(this);
    // The panel's filter goes by name only, and a name can be typed: what comes back is checked
    // as a drop is, so that a document is never sent off as a recording. The user chose it on
    // purpose, so a refusal says why.
    audioFilePicker()(pickFilters(), [self](const QUrl &file) {
        if (!self)
            return;
        if (isAudioFile(file))
            self->importAudio(file);
        else
            self->setErrorMessage(notAudioMessage(file));
    });
}

void CreateNoteModel::refreshChips()
{
    // Safe to call after any template write: setChips works out whether the list changed, just the
    // selection did, or neither.
    m_chips.setChips(templateChips(), templateId());
}

} // namespace vesko
