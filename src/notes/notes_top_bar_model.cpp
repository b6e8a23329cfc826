#include "notes/notes_top_bar_model.h"

#include "design/clipboard.h"
#include "model/note_content.h"
#include "service/workspace_api.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QQuickWindow>
#include <QSaveFile>

namespace vesko {

// ---- Save indicator ----

SaveIndicatorState SaveIndicatorState::of(SaveStatus saveStatus, bool isOffline)
{
    SaveIndicatorState state;
    state.displayed
        = isOffline && saveStatus != SaveStatus::saving ? SaveStatus::error : saveStatus;
    switch (state.displayed) {
    case SaveStatus::saving:
        state.text = QStringLiteral("Auto-saving");
        state.help = QStringLiteral("Auto-saving changes to cloud...");
        break;
    case SaveStatus::saved:
        state.text = QStringLiteral("Saved");
        state.help = QStringLiteral("All changes saved to cloud");
        break;
    case SaveStatus::error:
        state.text = isOffline && saveStatus != SaveStatus::error ? QStringLiteral("Offline")
                                                                  : QStringLiteral("Save failed");
        state.help = isOffline ? QStringLiteral("You're offline. Changes will sync when you "
                                                "reconnect. Click to retry.")
                               : QStringLiteral("Auto-save failed. Click to retry.");
        break;
    }
    return state;
}

SaveIndicatorModel::SaveIndicatorModel(QObject *parent)
    : QObject(parent)
{
}

void SaveIndicatorModel::setStore(WorkspaceStore *store)
{
    if (m_store == store)
        return;
    for (const auto &connection : std::as_const(m_connections))
        disconnect(connection);
    m_connections.clear();
    m_store = store;
    if (m_store) {
        m_connections.append(connect(m_store, &WorkspaceStore::saveStatusChanged, this,
                                     &SaveIndicatorModel::refresh));
        m_connections.append(connect(m_store, &WorkspaceStore::isOfflineChanged, this,
                                     &SaveIndicatorModel::refresh));
    }
    Q_EMIT storeChanged();
    refresh();
}

QString SaveIndicatorModel::displayed() const
{
    switch (m_state.displayed) {
    case SaveStatus::saving:
        return QStringLiteral("saving");
    case SaveStatus::saved:
        return QStringLiteral("saved");
    case SaveStatus::error:
        return QStringLiteral("error");
    }
    return {};
}

void SaveIndicatorModel::refresh()
{
    const SaveIndicatorState state = m_store
        ? SaveIndicatorState::of(m_store->saveStatus(), m_store->isOffline())
        : SaveIndicatorState::of(SaveStatus::saved, false);
    if (state == m_state)
        return;
    m_state = state;
    Q_EMIT changed();
}

void SaveIndicatorModel::retry()
{
    if (!m_store || m_state.displayed != SaveStatus::error)
        return;
    [](QPointer<WorkspaceStore> store) -> QCoro::Task<> {
        if (!store)
            co_return;
        auto flushed = store->flushPendingSave();
        co_await std::move(flushed);
        if (!store)
            co_return;
        auto synced = store->sync();
        co_await std::move(synced);
    }(m_store);
}

// ---- Top bar ----

NotesTopBarModel::NotesTopBarModel(QObject *parent)
    : QObject(parent)
{
}

void NotesTopBarModel::setStore(WorkspaceStore *store)
{
    if (m_store == store)
        return;
    for (const auto &connection : std::as_const(m_connections))
        disconnect(connection);
    m_connections.clear();
    m_store = store;
    if (m_store) {
        for (auto signal : { &WorkspaceStore::notesChanged, &WorkspaceStore::selectedNoteIdChanged,
                             &WorkspaceStore::dateFilterChanged })
            m_connections.append(
                connect(m_store, signal, this, &NotesTopBarModel::selectionChanged));
    }
    Q_EMIT storeChanged();
    Q_EMIT selectionChanged();
}

bool NotesTopBarModel::hasNote() const
{
    return m_store && m_store->selectedNote().has_value();
}

QString NotesTopBarModel::exportFileName() const
{
    const std::optional<Note> note = m_store ? m_store->selectedNote() : std::nullopt;
    return NoteContent::exportFileName(note ? std::optional<QString>(note->title) : std::nullopt);
}

QUrl NotesTopBarModel::suggestedFileUrl(const QString &fileName) const
{
    return QUrl::fromLocalFile(
        QDir::home().filePath(safeFileName(fileName, QStringLiteral("vesko-note.md"))));
}

void NotesTopBarModel::copy(const QString &text, const QString &success)
{
    const bool accepted = copyToClipboard(text);
    m_store->showToast(accepted ? success : QStringLiteral("Failed to copy note"), false, false);
}

void NotesTopBarModel::copyMarkdown()
{
    const std::optional<Note> note = m_store ? m_store->selectedNote() : std::nullopt;
    if (note)
        copy(NoteContent::markdownExport(*note), QStringLiteral("Note copied in Markdown format"));
}

void NotesTopBarModel::copySummaryText()
{
    const std::optional<Note> note = m_store ? m_store->selectedNote() : std::nullopt;
    if (note)
        copy(NoteContent::plainTextExport(*note), QStringLiteral("Summary copied as plain text"));
}

QUrl NotesTopBarModel::suggestedFolderUrl() const
{
    return QUrl::fromLocalFile(QDir::homePath());
}

void NotesTopBarModel::offerFileName(QQuickItem *item, const QString &fileName) const
{
    QQuickWindow *window = item ? item->window() : nullptr;
    if (!window)
        return;
    // The panel is drawn in the window's overlay, among the visual children.
    QList<QQuickItem *> pending { window->contentItem() };
    while (!pending.isEmpty()) {
        QQuickItem *at = pending.takeLast();
        if (at->objectName() == QLatin1String("fileNameTextField")) {
            at->setProperty("text", suggestedFileUrl(fileName).fileName());
            // The panel takes the name as its selection when the field's editing finishes.
            QMetaObject::invokeMethod(at, "editingFinished");
        }
        pending.append(at->childItems());
    }
}

QString NotesTopBarModel::localPathOf(const QUrl &fileUrl)
{
    if (fileUrl.isLocalFile())
        return fileUrl.toLocalFile();
    if (fileUrl.scheme().isEmpty() && fileUrl.host().isEmpty() && !fileUrl.hasQuery()
        && !fileUrl.hasFragment() && QDir::isAbsolutePath(fileUrl.path()))
        return QDir::cleanPath(fileUrl.path());
    return {};
}

void NotesTopBarModel::beginMarkdownExport()
{
    m_exporting = m_store ? m_store->selectedNote() : std::nullopt;
}

void NotesTopBarModel::cancelMarkdownExport()
{
    m_exporting.reset();
}

bool NotesTopBarModel::replacesFile(const QUrl &fileUrl) const
{
    const QString path = localPathOf(fileUrl);
    return !path.isEmpty() && QFileInfo::exists(path);
}

void NotesTopBarModel::exportMarkdown(const QUrl &fileUrl)
{
    // The note of the click, not whatever is selected when the panel closes: a sync or a
    // deletion meanwhile must not put another note into a file named after this one.
    const std::optional<Note> note = std::exchange(m_exporting, std::nullopt);
    if (!note || !m_store)
        return;
    if (!m_store->noteById(note->id)) {
        m_store->showToast(QStringLiteral("The note was deleted, so it was not exported"), false,
                           false);
        return;
    }
    const QString path = localPathOf(fileUrl);
    QSaveFile file(path);
    const QByteArray data = NoteContent::markdownExport(*note).toUtf8();
    const bool written = !path.isEmpty() && file.open(QIODevice::WriteOnly)
        && file.write(data) == data.size() && file.commit();
    m_store->showToast(written ? QStringLiteral("Markdown exported")
                               : QStringLiteral("Failed to export Markdown"),
                       false, false);
}

QString NotesTopBarModel::safeFileName(const std::optional<QString> &offered,
                                       const QString &fallback)
{
    if (!offered)
        return fallback;
    QString name = *offered;
    name.replace(u'\\', u'/');
    name = name.section(u'/', -1).trimmed();
    name.remove(QChar(u'\0'));
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String(".."))
        return fallback;
    return name;
}

QString NotesTopBarModel::safeAudioFileName(const std::optional<QString> &offered,
                                            const QString &fallback, const QString &extension)
{
    static const QStringList audioExtensions {
        "m4a",  "mp3",  "wav",  "aac", "ogg", "oga", "opus",
        "flac", "webm", "weba", "mp4", "caf", "aif", "aiff"
    };
    QString name = safeFileName(offered, QString());
    QString cleaned;
    cleaned.reserve(name.size());
    for (const QChar c : std::as_const(name)) {
        // Control characters, and what no file system of a user's disk or share takes.
        if (c.unicode() < 0x20 || c.unicode() == 0x7f || QStringView(u"/\\:*?\"<>|").contains(c))
            continue;
        cleaned.append(c);
    }
    // A leading dot hides the file (".bashrc"); trailing dots and blanks vanish on some disks.
    while (!cleaned.isEmpty() && (cleaned.front() == u'.' || cleaned.front().isSpace()))
        cleaned.remove(0, 1);
    while (!cleaned.isEmpty() && (cleaned.back() == u'.' || cleaned.back().isSpace()))
        cleaned.chop(1);
    if (cleaned.isEmpty())
        return fallback;
    const QString suffix = QFileInfo(cleaned).suffix().toLower();
    if (!cleaned.contains(u'.') || !audioExtensions.contains(suffix))
        cleaned += u'.' + (extension.isEmpty() ? QStringLiteral("m4a") : extension.toLower());
    // A file name of at most 255 bytes, cut before its extension.
    while (cleaned.toUtf8().size() > 255) {
        const qsizetype dot = cleaned.lastIndexOf(u'.');
        cleaned.remove(std::max<qsizetype>(0, dot - 1), 1);
    }
    return cleaned;
}

bool NotesTopBarModel::replaceFileAtomically(const QString &target, const QString &sourcePath)
{
    QFile source(sourcePath);
    if (!source.open(QIODevice::ReadOnly))
        return false;
    QSaveFile file(target);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    while (!source.atEnd()) {
        const QByteArray chunk = source.read(1 << 20);
        if (chunk.isEmpty() && source.error() != QFileDevice::NoError)
            return false;
        if (file.write(chunk) != chunk.size())
            return false;
    }
    return file.commit();
}

void NotesTopBarModel::downloadAudio()
{
    const std::optional<Note> note = m_store ? m_store->selectedNote() : std::nullopt;
    if (!note || !note->audioUrl)
        return;
    m_store->showToast(QStringLiteral("Downloading audio source..."), false, false);
    runDownload(this, m_store, *note);
}

QCoro::Task<> NotesTopBarModel::runDownload(QPointer<NotesTopBarModel> self,
                                            QPointer<WorkspaceStore> store, Note note)
{
    if (!store || !store->api())
        co_return;
    std::optional<DownloadedAudio> downloaded;
    std::exception_ptr failure;
    try {
        auto awaited = store->api()->downloadAudio(*note.audioUrl, true);
        downloaded = co_await std::move(awaited);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!store) {
        if (downloaded)
            QFile::remove(downloaded->filePath);
        co_return;
    }
    if (failure) {
        store->handleError(failure, true);
        store->showToast(QStringLiteral("Failed to download audio"), false, false);
        co_return;
    }
    if (!self) {
        QFile::remove(downloaded->filePath);
        co_return;
    }
    // A second download replaces the first one, whose file nobody will save any more.
    if (!self->m_downloadedPath.isEmpty())
        QFile::remove(self->m_downloadedPath);
    self->m_downloadedPath = downloaded->filePath;
    const QString suffix = QFileInfo(downloaded->filePath).suffix();
    const QString fallback = QStringLiteral("audio-") + note.id
        + (suffix.isEmpty() ? QString() : QStringLiteral(".") + suffix);
    Q_EMIT self->audioReady(safeAudioFileName(
        downloaded->suggestedFileName,
        safeAudioFileName(fallback, QStringLiteral("audio.m4a"), suffix), suffix));
}

void NotesTopBarModel::saveDownloadedAudio(const QUrl &fileUrl)
{
    const QString source = std::exchange(m_downloadedPath, QString());
    if (source.isEmpty())
        return;
    const QString path = localPathOf(fileUrl);
    const bool saved = !path.isEmpty() && replaceFileAtomically(path, source);
    QFile::remove(source);
    if (!saved && m_store)
        m_store->showToast(QStringLiteral("Failed to download audio"), false, false);
}

void NotesTopBarModel::discardDownloadedAudio()
{
    const QString source = std::exchange(m_downloadedPath, QString());
    if (!source.isEmpty())
        QFile::remove(source);
}

void NotesTopBarModel::share()
{
    const std::optional<Note> note = m_store ? m_store->selectedNote() : std::nullopt;
    if (note)
        runShare(m_store, note->id, m_store->selectionRequests());
}

QCoro::Task<> NotesTopBarModel::runShare(QPointer<WorkspaceStore> store, QString noteId,
                                         quint64 selection)
{
    if (!store)
        co_return;
    auto flushed = store->flushPendingSave();
    co_await std::move(flushed);
    if (!store)
        co_return;
    // The modal opens on the selected note: only when that is still the note that was clicked
    // and no other selection was asked for while its edit was saving.
    const std::optional<Note> selected = store->selectedNote();
    if (selected && selected->id == noteId && store->selectionRequests() == selection)
        store->setShareOpen(true);
}

void NotesTopBarModel::deleteNote()
{
    if (m_store && m_store->selectedNote())
        m_store->setDeleteConfirmOpen(true);
}

void NotesTopBarModel::toggleAsk()
{
    if (m_store)
        m_store->setAskDrawerOpen(!m_store->isAskDrawerOpen());
}

void NotesTopBarModel::openSearch()
{
    if (m_store)
        m_store->setSearchOpen(true);
}

} // namespace vesko
