#include "notes/note_search_text.h"

#include <QElapsedTimer>
#include <QSet>

namespace vesko {

namespace {

// Long enough to fold a few hundred notes, short enough to stay well inside a frame.
constexpr qint64 kSliceNanoseconds = 3'000'000;
// Edits arrive with every keystroke in a note; the pass waits until they pause.
constexpr int kSettleMs = 250;

} // namespace

QString foldSearchText(const QString &text)
{
    // Composed form first, so that a decomposed "é" and a composed one read the same.
    return text.normalized(QString::NormalizationForm_C).toLower();
}

NoteSearchText *NoteSearchText::of(WorkspaceStore *store)
{
    if (!store)
        return nullptr;
    if (auto *existing = store->findChild<NoteSearchText *>(QString(), Qt::FindDirectChildrenOnly))
        return existing;
    return new NoteSearchText(store);
}

NoteSearchText::NoteSearchText(WorkspaceStore *store)
    : QObject(store)
    , m_store(store)
{
    m_settle.setSingleShot(true);
    m_settle.setInterval(kSettleMs);
    connect(&m_settle, &QTimer::timeout, this, [this] { m_slice.start(); });
    m_slice.setSingleShot(true);
    m_slice.setInterval(0);
    connect(&m_slice, &QTimer::timeout, this, &NoteSearchText::runSlice);
    connect(store, &WorkspaceStore::notesChanged, this, &NoteSearchText::notesChanged);
    notesChanged();
}

void NoteSearchText::notesChanged()
{
    // The notes may have moved: the pass starts again from the top. Notes it already folded
    // cost a comparison of shared strings each.
    m_cursor = 0;
    m_pending = true;
    m_slice.stop();
    m_settle.start();
}

const NoteSearchText::Entry &NoteSearchText::entryOf(const Note &note)
{
    Entry &entry = m_entries[note.id];
    const QString content = note.content.value_or(QString());
    if (!entry.sourceTitle.isSharedWith(note.title) && entry.sourceTitle != note.title) {
        entry.sourceTitle = note.title;
        entry.title = foldSearchText(note.title);
        ++m_foldCount;
    }
    if (!entry.sourceSummary.isSharedWith(note.summary) && entry.sourceSummary != note.summary) {
        entry.sourceSummary = note.summary;
        entry.summary = foldSearchText(note.summary);
        ++m_foldCount;
    }
    if (!entry.sourceContent.isSharedWith(content) && entry.sourceContent != content) {
        entry.sourceContent = content;
        entry.content = foldSearchText(content);
        ++m_foldCount;
    }
    if (entry.sourceTags != note.tags) {
        entry.sourceTags = note.tags;
        entry.tags.clear();
        for (const QString &tag : note.tags)
            entry.tags.append(foldSearchText(tag));
        ++m_foldCount;
    }
    return entry;
}

void NoteSearchText::runSlice()
{
    if (!m_store || !m_pending)
        return;
    const QList<Note> &notes = m_store->notes();
    QElapsedTimer timer;
    timer.start();
    while (m_cursor < notes.size()) {
        entryOf(notes.at(m_cursor++));
        if (timer.nsecsElapsed() > kSliceNanoseconds && m_cursor < notes.size()) {
            m_slice.start();
            return;
        }
    }
    // A full pass: the text of notes that are gone goes too.
    if (m_entries.size() > notes.size()) {
        QSet<QString> ids;
        ids.reserve(notes.size());
        for (const Note &note : notes)
            ids.insert(note.id);
        m_entries.removeIf([&](const auto &it) { return !ids.contains(it.key()); });
    }
    m_pending = false;
}

void NoteSearchText::prepareAll()
{
    m_settle.stop();
    m_slice.stop();
    if (!m_pending || !m_store)
        return;
    const QList<Note> &notes = m_store->notes();
    for (const Note &note : notes)
        entryOf(note);
    m_cursor = notes.size();
    runSlice(); // drops the notes that are gone, ends the pass
}

} // namespace vesko
