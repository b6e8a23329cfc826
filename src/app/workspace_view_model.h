#pragma once

#include "store/workspace_store.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

namespace vesko {

// Escape in the workspace window, given the key of a key press: closes the search palette, else
// the delete-note dialog (unless a deletion runs, when the key is swallowed and nothing changes),
// else the template gallery. Returns whether the key was taken; the other modals are left alone.
bool handleWorkspaceEscape(WorkspaceStore &store, int key);

// What the workspace view reads of the store beyond its own properties: which overlays stand,
// the toast's identity and the ready alert, plus the Escape handler and the web link.
class WorkspaceViewModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT

    Q_PROPERTY(WorkspaceStore *store READ store WRITE setStore NOTIFY storeChanged)
    Q_PROPERTY(bool hasReadyAlert READ hasReadyAlert NOTIFY readyAlertChanged)
    Q_PROPERTY(QString readyAlertNoteId READ readyAlertNoteId NOTIFY readyAlertChanged)
    Q_PROPERTY(QString readyAlertTitle READ readyAlertTitle NOTIFY readyAlertChanged)
    Q_PROPERTY(QString toastId READ toastId NOTIFY toastChanged)
    Q_PROPERTY(bool hasSelectedNote READ hasSelectedNote NOTIFY selectedNoteChanged)
    Q_PROPERTY(bool showsShareModal READ showsShareModal NOTIFY overlaysChanged)
    Q_PROPERTY(bool showsTemplateGallery READ showsTemplateGallery NOTIFY overlaysChanged)
    Q_PROPERTY(QUrl webAppURL READ webAppURL CONSTANT)

public:
    explicit WorkspaceViewModel(QObject *parent = nullptr);

    WorkspaceStore *store() const { return m_store; }
    void setStore(WorkspaceStore *store);

    bool hasReadyAlert() const;
    QString readyAlertNoteId() const;
    QString readyAlertTitle() const;
    QString toastId() const;
    bool hasSelectedNote() const;
    bool showsShareModal() const;
    bool showsTemplateGallery() const;
    // The service's web application, which the sidebar's web link opens.
    QUrl webAppURL() const;

    Q_INVOKABLE bool handleKey(int key);
    // The toast's dismiss button: stops the timed clearing and removes the toast now.
    Q_INVOKABLE void dismissToast();
    Q_INVOKABLE void openWebApp() const;
    Q_INVOKABLE void closeTemplateGallery();

Q_SIGNALS:
    void storeChanged();
    void readyAlertChanged();
    void toastChanged();
    void selectedNoteChanged();
    void overlaysChanged();

private:
    QPointer<WorkspaceStore> m_store;
    QList<QMetaObject::Connection> m_connections;
};

} // namespace vesko
