#include "app/workspace_view_model.h"

#include "store/workspace_store.h"

#include <QDesktopServices>

namespace vesko {

bool handleWorkspaceEscape(WorkspaceStore &store, int key)
{
    if (key != Qt::Key_Escape)
        return false;
    if (store.isSearchOpen()) {
        store.setSearchOpen(false);
        return true;
    }
    if (store.isDeleteConfirmOpen()) {
        if (!store.isDeletingNote())
            store.setDeleteConfirmOpen(false);
        return true;
    }
    if (store.templateGalleryIntent()) {
        store.setTemplateGalleryIntent(std::nullopt);
        return true;
    }
    return false;
}

WorkspaceViewModel::WorkspaceViewModel(QObject *parent)
    : QObject(parent)
{
}

void WorkspaceViewModel::setStore(WorkspaceStore *store)
{
    if (m_store == store)
        return;
    for (const QMetaObject::Connection &connection : std::as_const(m_connections))
        disconnect(connection);
    m_connections.clear();
    m_store = store;
    if (m_store) {
        m_connections << connect(m_store, &WorkspaceStore::readyAlertChanged, this,
                                 &WorkspaceViewModel::readyAlertChanged);
        m_connections << connect(m_store, &WorkspaceStore::toastChanged, this,
                                 &WorkspaceViewModel::toastChanged);
        for (auto signal : { &WorkspaceStore::notesChanged, &WorkspaceStore::selectedNoteIdChanged,
                             &WorkspaceStore::dateFilterChanged }) {
            m_connections << connect(m_store, signal, this, [this] {
                Q_EMIT selectedNoteChanged();
                Q_EMIT overlaysChanged();
            });
        }
        for (auto signal : { &WorkspaceStore::isShareOpenChanged,
                             &WorkspaceStore::templateGalleryIntentChanged }) {
            m_connections << connect(m_store, signal, this, &WorkspaceViewModel::overlaysChanged);
        }
    }
    Q_EMIT storeChanged();
    Q_EMIT readyAlertChanged();
    Q_EMIT toastChanged();
    Q_EMIT selectedNoteChanged();
    Q_EMIT overlaysChanged();
}

bool WorkspaceViewModel::hasReadyAlert() const
{
    return m_store && m_store->readyAlert().has_value();
}

QString WorkspaceViewModel::readyAlertNoteId() const
{
    return hasReadyAlert() ? m_store->readyAlert()->noteId : QString();
}

QString WorkspaceViewModel::readyAlertTitle() const
{
    return hasReadyAlert() ? m_store->readyAlert()->title : QString();
}

QString WorkspaceViewModel::toastId() const
{
    return m_store && m_store->toast() ? m_store->toast()->id.toString(QUuid::WithoutBraces)
                                       : QString();
}

bool WorkspaceViewModel::hasSelectedNote() const
{
    return m_store && m_store->selectedNote().has_value();
}

bool WorkspaceViewModel::showsShareModal() const
{
    return m_store && m_store->isShareOpen() && hasSelectedNote();
}

bool WorkspaceViewModel::showsTemplateGallery() const
{
    return m_store && m_store->templateGalleryIntent() && hasSelectedNote();
}

QUrl WorkspaceViewModel::webAppURL() const
{
    return QUrl(WorkspaceStore::webHost());
}

bool WorkspaceViewModel::handleKey(int key)
{
    return m_store && handleWorkspaceEscape(*m_store, key);
}

void WorkspaceViewModel::dismissToast()
{
    if (m_store)
        m_store->clearToast();
}

void WorkspaceViewModel::openWebApp() const
{
    const QUrl url = webAppURL();
    if (url.isValid() && url.scheme() == QLatin1String("https"))
        QDesktopServices::openUrl(url);
}

void WorkspaceViewModel::closeTemplateGallery()
{
    if (m_store)
        m_store->setTemplateGalleryIntent(std::nullopt);
}

} // namespace vesko
