#include "app/workspace_view_model.h"

#include "store/workspace_store.h"

#include <QDesktopServices>

namespace vesko {

WorkspaceViewModel::WorkspaceViewModel(QObject *parent)
    : QObject(parent)
{
}

void WorkspaceViewModel::setStore(WorkspaceStore *store)
{
    if (m_store == store)
        return;
    m_store = store;
    Q_EMIT storeChanged();
}

QUrl WorkspaceViewModel::webAppURL() const
{
    return QUrl(WorkspaceStore::webHost());
}

void WorkspaceViewModel::openWebApp() const
{
    const QUrl url = webAppURL();
    if (url.isValid() && url.scheme() == QLatin1String("https"))
        QDesktopServices::openUrl(url);
}

} // namespace vesko
