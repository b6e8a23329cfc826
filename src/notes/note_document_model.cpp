/*
 * Turns the store's state into the values a note's detail view binds to, and carries title edits
 * back into the store. The document and detail column models listen to one shared set of store
 * signals; each signal makes them compute a complete new state, which is announced only when it
 * differs from the last. The title editor works in both directions: typed text goes to the store
 * at once, and the stored title is read back on notesChanged.
 */
#include "notes/note_document_model.h"

#include "model/note_content.h"
#include "store/note_audio_players.h"

#include <QMouseEvent>

namespace vesko {

namespace {

// The store signals after which a note's document may read differently.
QList<QMetaObject::Connection> connectDocumentSignals(WorkspaceStore *store, QObject *receiver,
                                                      const std::function<void()> &refresh)
{
    QList<QMetaObject::Connection> connections;
    if (!store)
        return connections;
    // The braced list compiles only while all these signals have the same type; one with
    // parameters needs its own connect call. The receiver is the context object, so its
    // destruction ends the connections too.
    for (auto signal :
         { &WorkspaceStore::notesChanged, &WorkspaceStore::activeNoteTabChanged,
           &WorkspaceStore::regeneratingChanged, &WorkspaceStore::summaryRevisionChanged,
           &WorkspaceStore::userChanged, &WorkspaceStore::selectedNoteIdChanged,
           &WorkspaceStore::dateFilterChanged })
        connections.append(QObject::connect(store, signal, receiver, refresh));
    return connections;
}

} // namespace

// Depends on its arguments alone. The order of the checks is the priority: failure, then
// processing, then the body of the resolved tab. A transcript tab that gets this far keeps
// BodyKind::None.
NoteDocumentModel::Document NoteDocumentModel::document(const Note &note, const NoteTabState &tabs,
                                                        bool isOwnNote, int summaryRevision)
{
    Document doc;
    doc.durationSeconds = note.durationSeconds;
    doc.isEditable = isOwnNote;
    doc.generateLabel = note.status == Note::Status::processing
        ? QStringLiteral("Transcribing\u2026")
        : QStringLiteral("Generate");
    doc.generateEnabled = note.status != Note::Status::processing;

    if (note.status == Note::Status::failed) {
        doc.documentKind = DocumentKind::Failed;
        // For a failed note the summary field is shown as the error message.
        doc.failureMessage = note.summary.isEmpty() ? failureFallback : note.summary;
        return doc;
    }
    // With showSummaryGenerate set, a processing note goes on to the title block instead, where
    // the prompt appears with its button disabled and labelled "Transcribing…".
    if (note.status == Note::Status::processing && !tabs.showSummaryGenerate) {
        doc.documentKind = DocumentKind::Processing;
        doc.placeholderShowsTranscript = tabs.resolved == QLatin1String("transcript");
        doc.placeholderStatusText = note.processingMode == Note::ProcessingMode::transcribing
            ? uploadingText
            : generatingText;
        return doc;
    }

    doc.documentKind = DocumentKind::TitleBlock;
    const QString revision = QString::number(summaryRevision);
    if (tabs.resolved == QLatin1String("summary")) {
        if (tabs.isRegeneratingActiveTab) {
            doc.bodyKind = BodyKind::Placeholder;
            doc.placeholderStatusText = generatingText;
        } else if (tabs.showSummaryGenerate) {
            doc.bodyKind = BodyKind::Generate;
        } else {
            doc.bodyKind = BodyKind::Editor;
            doc.editorMarkdown = NoteContent::bodyMarkdown(note);
            // Built from the id and revision, not from the markdown: note "n1" at revision 3 gives
            // "n1|summary3", and a change of text alone leaves it the same.
            doc.editorIdentity = note.id + QStringLiteral("|summary") + revision;
        }
        return doc;
    }
    if (tabs.activeGeneratedSummary) {
        if (tabs.isRegeneratingActiveTab) {
            doc.bodyKind = BodyKind::Placeholder;
            doc.placeholderStatusText = generatingText;
        } else {
            const NoteSummary &summary = *tabs.activeGeneratedSummary;
            doc.bodyKind = BodyKind::Editor;
            doc.editorMarkdown = summary.content;
            doc.editorSummaryId = summary.id;
            doc.editorIdentity = note.id + u'|' + summary.id + u'|' + revision;
        }
        return doc;
    }
    // A summary being appended has no entry in the note yet, so its tab is recognised by the
    // pending target and shows the placeholder.
    if (tabs.pendingAppendTab && *tabs.pendingAppendTab == tabs.resolved) {
        doc.bodyKind = BodyKind::Placeholder;
        doc.placeholderStatusText = generatingText;
    }
    return doc;
}

NoteDocumentModel::NoteDocumentModel(QObject *parent)
    : QObject(parent)
{
}

void NoteDocumentModel::setStore(WorkspaceStore *store)
{
    if (m_store == store)
        return;
    m_store = store;
    Q_EMIT storeChanged();
    reconnect();
}

void NoteDocumentModel::setNoteId(const QString &id)
{
    if (m_noteId == id)
        return;
    m_noteId = id;
    Q_EMIT noteIdChanged();
    refresh();
}

void NoteDocumentModel::reconnect()
{
    // The old handles must go before the list is overwritten, or the former store would keep
    // triggering refreshes.
    for (const auto &connection : std::as_const(m_connections))
        disconnect(connection);
    m_connections = connectDocumentSignals(m_store, this, [this] { refresh(); });
    refresh();
}

void NoteDocumentModel::refresh()
{
    const Note *note = m_store ? m_store->noteById(m_noteId) : nullptr;
    // Stays at its defaults when the note isn't found, so nothing of the previous note lingers.
    Document next;
    if (note)
        next = document(*note, NoteTabState::resolve(*note, *m_store), m_store->isOwnNote(*note),
                        m_store->summaryRevision());
    if (next == m_document && m_hasNote == (note != nullptr))
        return;
    m_document = next;
    m_hasNote = note != nullptr;
    Q_EMIT changed();
}

void NoteDocumentModel::generateSummary()
{
    const Note *note = m_store ? m_store->noteById(m_noteId) : nullptr;
    if (!note || note->status == Note::Status::processing)
        return;
    // The store and note are passed as parameters because a coroutine keeps those in its own
    // frame. Captures would live in the temporary lambda, which is gone once this statement ends,
    // even if the coroutine is still suspended.
    [](QPointer<WorkspaceStore> store, Note note) -> QCoro::Task<> {
        if (!store)
            co_return;
        auto awaited = store->generateDefaultSummary(std::move(note));
        co_await std::move(awaited);
    }(m_store, *note);
}

// ---- Title ----

NoteTitleEditor::NoteTitleEditor(QObject *parent)
    : QObject(parent)
{
}

void NoteTitleEditor::setStore(WorkspaceStore *store)
{
    if (m_store == store)
        return;
    disconnect(m_connection);
    m_store = store;
    if (m_store)
        m_connection
            = connect(m_store, &WorkspaceStore::notesChanged, this, &NoteTitleEditor::refresh);
    Q_EMIT storeChanged();
    refresh();
}

NoteTitleEditor::~NoteTitleEditor()
{
    // Done here because finishEditing(), which also stops watching, runs only when something was
    // typed.
    stopWatching();
    if (m_editing)
        finishEditing();
}

void NoteTitleEditor::setNoteId(const QString &id)
{
    if (m_noteId == id)
        return;
    // The edit belongs to the note it was typed into.
    if (m_editing)
        finishEditing();
    // Replaced only after finishing, since finishEditing() looks up the note by m_noteId.
    m_noteId = id;
    Q_EMIT noteIdChanged();
    refresh();
}

void NoteTitleEditor::refresh()
{
    const Note *note = m_store ? m_store->noteById(m_noteId) : nullptr;
    const QString title = note ? note->title : QString();
    // Typing comes back here through the store's notesChanged; an unchanged title ends the round
    // without a signal.
    if (title == m_title)
        return;
    m_title = title;
    Q_EMIT titleChanged();
}

// Breaks are removed, not turned into spaces: "a\r\nb" becomes "ab".
QString NoteTitleEditor::cleanedTitle(const QString &text)
{
    QString cleaned = text;
    cleaned.remove(QChar(u'\r'));
    cleaned.remove(QChar(u'\n'));
    return cleaned;
}

bool NoteTitleEditor::edit(const QString &text)
{
    m_editing = true;
    const QString cleaned = cleanedTitle(text);
    if (m_store && m_store->noteById(m_noteId))
        m_store->updateNoteTitle(m_noteId, cleaned);
    // "Plan\n" stores "Plan" and returns true. The result is the same when no note was found to
    // update.
    return cleaned != text;
}

void NoteTitleEditor::finishEditing()
{
    // Cleared before the store is written to, so that a setNoteId() reached from the store's
    // signals doesn't finish the same edit twice.
    m_editing = false;
    stopWatching();
    if (!m_store)
        return;
    const Note *note = m_store->noteById(m_noteId);
    // Tests the stored title, so one made of spaces alone counts as blank too. This runs even if
    // nothing was typed.
    if (note && note->title.trimmed().isEmpty())
        m_store->updateNoteTitle(m_noteId, QStringLiteral("Untitled"));
    m_store->requestFlushPendingSave();
}

void NoteTitleEditor::endOnPressOutside(QQuickItem *field)
{
    // Takes the filter off the earlier window first, so at most one window is watched when the
    // field moves or this is called again.
    stopWatching();
    m_field = field;
    m_watchedWindow = field ? field->window() : nullptr;
    if (m_watchedWindow)
        m_watchedWindow->installEventFilter(this);
}

void NoteTitleEditor::stopWatching()
{
    if (m_watchedWindow)
        m_watchedWindow->removeEventFilter(this);
    m_watchedWindow = nullptr;
}

bool NoteTitleEditor::eventFilter(QObject *watched, QEvent *event)
{
    // The filter sits on the window, so it sees the press before the window passes it on to an
    // item.
    if (event->type() == QEvent::MouseButtonPress && watched == m_watchedWindow && m_field) {
        const QPointF at = static_cast<QMouseEvent *>(event)->scenePosition();
        // Mapped to the scene because the press position is in scene coordinates as well.
        const QRectF bounds = m_field->mapRectToScene(m_field->boundingRect());
        // Not handled: the press still reaches whatever it landed on.
        if (!bounds.contains(at) && m_field->hasActiveFocus())
            m_field->setFocus(false);
    }
    return false;
}

// ---- Detail column ----

NoteDetailColumnModel::NoteDetailColumnModel(QObject *parent)
    : QObject(parent)
{
}

void NoteDetailColumnModel::setStore(WorkspaceStore *store)
{
    if (m_store == store)
        return;
    for (const auto &connection : std::as_const(m_connections))
        disconnect(connection);
    m_store = store;
    m_connections = connectDocumentSignals(m_store, this, [this] { refresh(); });
    // A new store starts over: its player is prepared for the first note it shows.
    m_playerKey.clear();
    Q_EMIT storeChanged();
    refresh();
}

// Title and duration are not part of the key, so changing them doesn't prepare the player again.
QString NoteDetailColumnModel::playerKeyOf(const Note &note)
{
    return note.id + u'|' + Note::rawValue(note.status) + u'|' + note.audioUrl.value_or(QString());
}

void NoteDetailColumnModel::refresh()
{
    const std::optional<Note> note = m_store ? m_store->selectedNote() : std::nullopt;
    const QString id = note ? note->id : QString();
    const bool showsTranscript = note && NoteTabState::resolve(*note, *m_store).showsTranscript;
    // Deselecting empties the key, so selecting the same note again prepares its player once more.
    const QString key = note ? playerKeyOf(*note) : QString();
    QObject *player = nullptr;
    if (showsTranscript && m_store->audioPlayers())
        player = m_store->audioPlayers()->player(note->id, note->audioUrl, note->durationSeconds);
    const bool keyChanged = key != m_playerKey;
    // Compared before the members below are overwritten; afterwards nothing would differ.
    const bool same = id == m_noteId && showsTranscript == m_showsTranscript && !keyChanged
        && player == m_player.data();
    m_noteId = id;
    m_showsTranscript = showsTranscript;
    m_player = player;
    // Stored before the player is prepared, so a refresh triggered by preparing finds the key
    // unchanged and doesn't prepare again.
    m_playerKey = key;
    // Preparing starts the load only for a ready note with audio, and leaves a player that is
    // already loading or loaded alone.
    if (keyChanged && note)
        m_store->audioPlayer(*note);
    if (!same)
        Q_EMIT changed();
}

} // namespace vesko
