#include "app/delete_note_dialog_model.h"

#include "store/workspace_store.h"

#include <QCoro/QCoroTask>

#include <functional>

namespace vesko {

DeleteNoteDialogModel::DeleteNoteDialogModel(QObject *parent)
    : QObject(parent)
{
}

void DeleteNoteDialogModel::setStore(WorkspaceStore *store)
{
    if (m_store == store)
        return;
    disconnect(m_deletingConnection);
    m_store = store;
    const std::optional<Note> selected = m_store ? m_store->selectedNote() : std::nullopt;
    m_noteId = selected ? selected->id : QString();
    if (m_store)
        m_deletingConnection = connect(m_store, &WorkspaceStore::isDeletingNoteChanged, this,
                                       &DeleteNoteDialogModel::isBusyChanged);
    Q_EMIT storeChanged();
    Q_EMIT noteIdChanged();
    Q_EMIT isBusyChanged();
}

bool DeleteNoteDialogModel::isBusy() const
{
    return m_preparing || (m_store && m_store->isDeletingNote());
}

QString DeleteNoteDialogModel::confirmTitle() const
{
    return isBusy() ? QStringLiteral("Deleting...") : QStringLiteral("Delete note");
}

void DeleteNoteDialogModel::setPreparing(bool preparing)
{
    if (m_preparing == preparing)
        return;
    m_preparing = preparing;
    Q_EMIT isBusyChanged();
}

namespace {
// The store deletes its selected note; when the selection has moved since the dialog opened, the
// dialog's note is selected again first (which also saves a pending edit of the note being left).
QCoro::Task<> deleteDialogNote(QPointer<WorkspaceStore> store,
                               QPointer<DeleteNoteDialogModel> dialog, QString noteId,
                               std::function<void(bool)> setPreparing)
{
    if (!store->noteById(noteId)) {
        // The note went away meanwhile (deleted elsewhere): nothing of the user's is deleted.
        store->setDeleteConfirmOpen(false);
        co_return;
    }
    const std::optional<Note> selected = store->selectedNote();
    if (!selected || selected->id != noteId) {
        setPreparing(true);
        co_await store->selectNote(noteId);
        if (dialog)
            setPreparing(false);
        if (!store)
            co_return;
        const std::optional<Note> now = store->selectedNote();
        if (!now || now->id != noteId)
            co_return; // moved again while saving: the dialog stays for the user to decide
    }
    co_await store->deleteSelectedNote();
}
} // namespace

void DeleteNoteDialogModel::confirm()
{
    if (!m_store || isBusy() || m_noteId.isEmpty())
        return;
    QPointer<DeleteNoteDialogModel> self(this);
    deleteDialogNote(m_store, self, m_noteId, [self](bool preparing) {
        if (self)
            self->setPreparing(preparing);
    });
}

void DeleteNoteDialogModel::cancel()
{
    if (m_store && !isBusy())
        m_store->setDeleteConfirmOpen(false);
}

void DeleteNoteDialogModel::dismiss()
{
    cancel();
}

} // namespace vesko
