#pragma once

#include "store/workspace_store.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace vesko {

// The delete-note dialog's state. It remembers the note that was selected when the dialog
// opened, and confirming deletes that note: a selection that moved while the dialog stood open
// (a click in the list, a sync that reordered the notes) never redirects the deletion to another
// note.
class DeleteNoteDialogModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT

    Q_PROPERTY(WorkspaceStore *store READ store WRITE setStore NOTIFY storeChanged)
    Q_PROPERTY(QString noteId READ noteId NOTIFY noteIdChanged)
    Q_PROPERTY(bool isBusy READ isBusy NOTIFY isBusyChanged)
    Q_PROPERTY(QString confirmTitle READ confirmTitle NOTIFY isBusyChanged)

public:
    explicit DeleteNoteDialogModel(QObject *parent = nullptr);

    WorkspaceStore *store() const { return m_store; }
    // Takes the store's selected note as the note this dialog is for.
    void setStore(WorkspaceStore *store);
    QString noteId() const { return m_noteId; }
    bool isBusy() const;
    QString confirmTitle() const;

    // Starts deleting the dialog's note and returns at once; the store closes the dialog when the
    // service confirms.
    Q_INVOKABLE void confirm();
    Q_INVOKABLE void cancel();
    // A click outside the card: closes, except while a deletion runs.
    Q_INVOKABLE void dismiss();

Q_SIGNALS:
    void storeChanged();
    void noteIdChanged();
    void isBusyChanged();

private:
    void setPreparing(bool preparing);

    QPointer<WorkspaceStore> m_store;
    QString m_noteId;
    bool m_preparing = false;
    QMetaObject::Connection m_deletingConnection;
};

} // namespace vesko
