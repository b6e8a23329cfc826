#pragma once

#include "connections/connectors_listing.h"
#include "connections/connectors_page_rows.h"
#include "connections/integrations_model.h"
#include "store/workspace_store.h"

#include <QObject>
#include <QPointer>
#include <QQmlParserStatus>
#include <QtQml/qqmlregistration.h>

#include <exception>
#include <optional>

namespace vesko {

// The state and actions of the Connectors page of the settings. It reads everything from the
// store's connections model and keeps only what lives while the page is shown: the row whose
// action runs, the row whose disconnect asks for confirmation, the measured width. The search
// text belongs to the settings modal and comes in through `query`. Its requests run in tasks
// that hold the page, the store and the connections model weakly: closing the page lets them
// finish (their toasts still show); signing out drops them.
class ConnectorsPageModel : public QObject, public QQmlParserStatus
{
    Q_OBJECT
    QML_ELEMENT
    Q_INTERFACES(QQmlParserStatus)

    Q_PROPERTY(vesko::WorkspaceStore *store READ store WRITE setStore NOTIFY storeChanged)
    Q_PROPERTY(vesko::IntegrationsModel *integrations READ integrations NOTIFY storeChanged)
    // The search as typed.
    Q_PROPERTY(QString query READ query WRITE setQuery NOTIFY queryChanged)
    // The page's width as last measured; 0 until then.
    Q_PROPERTY(double width READ width WRITE setWidth NOTIFY widthChanged)
    Q_PROPERTY(bool narrow READ narrow NOTIFY widthChanged)
    // "browse" or "connected".
    Q_PROPERTY(QString tab READ tabRawValue NOTIFY changed)
    Q_PROPERTY(QString busyId READ busyId NOTIFY changed)
    Q_PROPERTY(QString confirmId READ confirmId NOTIFY changed)
    Q_PROPERTY(bool anyBusy READ anyBusy NOTIFY changed)
    Q_PROPERTY(bool loaded READ loaded NOTIFY changed)
    Q_PROPERTY(QString loadError READ loadError NOTIFY changed)
    Q_PROPERTY(bool hasSearch READ hasSearch NOTIFY changed)
    Q_PROPERTY(int totalConnected READ totalConnected NOTIFY changed)
    Q_PROPERTY(int connectedShownCount READ connectedShownCount NOTIFY changed)
    Q_PROPERTY(int browsableCount READ browsableCount NOTIFY changed)
    // "2 of 5" while a search hides some connections; empty otherwise.
    Q_PROPERTY(QString countLine READ countLine NOTIFY changed)
    // The note under the cards about apps this version cannot manage; empty when none.
    Q_PROPERTY(QString unknownAppsNote READ unknownAppsNote NOTIFY changed)
    Q_PROPERTY(bool showsNoMatch READ showsNoMatch NOTIFY changed)
    Q_PROPERTY(QString noMatchText READ noMatchText NOTIFY changed)
    // The "Show 3 in Browse" button's title; empty when the other tab has no match either.
    Q_PROPERTY(QString otherTabTitle READ otherTabTitle NOTIFY changed)
    Q_PROPERTY(QString searchPlaceholder READ searchPlaceholder NOTIFY changed)
    Q_PROPERTY(QString searchLabel READ searchLabel NOTIFY changed)
    // The current search's count; what screen readers are told as it changes.
    Q_PROPERTY(QString announcement READ announcement NOTIFY changed)
    Q_PROPERTY(QString browseTabName READ browseTabName NOTIFY changed)
    Q_PROPERTY(QString connectedTabName READ connectedTabName NOTIFY changed)
    Q_PROPERTY(vesko::ConnectedCardsModel *cards READ cards CONSTANT)
    Q_PROPERTY(vesko::BrowseRowsModel *browseRows READ browseRows CONSTANT)

public:
    explicit ConnectorsPageModel(QObject *parent = nullptr);
    ~ConnectorsPageModel() override;

    void classBegin() override { }
    void componentComplete() override;

    WorkspaceStore *store() const { return m_store; }
    void setStore(WorkspaceStore *store);
    IntegrationsModel *integrations() const;
    QString query() const { return m_query; }
    void setQuery(const QString &query);
    double width() const { return m_width; }
    void setWidth(double width);
    bool narrow() const;

    ConnectorsTab tab() const;
    QString tabRawValue() const { return rawValue(tab()); }
    QString busyId() const { return m_busyId.value_or(QString()); }
    QString confirmId() const { return m_confirmId.value_or(QString()); }
    bool anyBusy() const { return m_busyId.has_value(); }
    bool loaded() const;
    QString loadError() const;
    bool hasSearch() const { return !m_normalisedQuery.isEmpty(); }
    const ConnectorsListing &listing() const { return m_listing; }
    int totalConnected() const { return m_listing.totalConnected; }
    int connectedShownCount() const
    {
        return int(m_listing.accounts.size() + m_listing.tools.size());
    }
    int browsableCount() const;
    QString countLine() const;
    QString unknownAppsNote() const;
    bool showsNoMatch() const;
    QString noMatchText() const;
    QString otherTabTitle() const;
    QString searchPlaceholder() const;
    QString searchLabel() const;
    QString announcement() const { return m_announcement; }
    QString browseTabName() const;
    QString connectedTabName() const;
    ConnectedCardsModel *cards() const { return m_cards; }
    BrowseRowsModel *browseRows() const { return m_browseRows; }

    // --- Operations ------------------------------------------------------------------------
    Q_INVOKABLE void selectTab(const QString &tab);
    Q_INVOKABLE void clearSearch();
    Q_INVOKABLE void retryLoad();
    // The find shortcut; true when it took the key press.
    Q_INVOKABLE bool handleFindShortcut(int key, int modifiers);
    Q_INVOKABLE void askDisconnect(const QString &id);
    Q_INVOKABLE void keepConnection();

    // Row actions, by the account's or the tool connection's id.
    Q_INVOKABLE void useForMeetings(const QString &accountId);
    Q_INVOKABLE void disconnectAccount(const QString &accountId);
    Q_INVOKABLE void useToolByDefault(const QString &toolId);
    Q_INVOKABLE void setAccess(const QString &toolId, const QString &access);
    // `hasTarget` false clears the default target.
    Q_INVOKABLE void setDefaultTarget(const QString &toolId, bool hasTarget,
                                      const QString &targetId, const QString &targetName);
    Q_INVOKABLE void disconnectTool(const QString &toolId);

    // Connect flows, by raw provider ("google", "slack" …).
    Q_INVOKABLE void connectCalendar(const QString &provider);
    Q_INVOKABLE void connectTool(const QString &provider, bool reconnect);

Q_SIGNALS:
    void storeChanged();
    void queryChanged();
    void widthChanged();
    void changed();
    // The find shortcut or the clear button asks the search field to take the keyboard.
    void focusSearchRequested();

private:
    struct RowRequest
    {
        enum class Kind {
            accountDefault,
            accountDisconnect,
            toolDefault,
            toolAccess,
            toolTarget,
            toolDisconnect
        };
        Kind kind;
        QString id;
        ToolAccess access = ToolAccess::readWrite;
        std::optional<ToolTarget> target;
    };

    void performRowAction(const QString &id, const QString &success, const QString &failure,
                          RowRequest request);
    static QCoro::Task<> runRowAction(QPointer<ConnectorsPageModel> page,
                                      QPointer<WorkspaceStore> store,
                                      QPointer<IntegrationsModel> model, QString success,
                                      QString failure, RowRequest request);
    static QCoro::Task<> sendRowRequest(QPointer<IntegrationsModel> model, RowRequest request);
    static QCoro::Task<> runCalendarConnect(QPointer<WorkspaceStore> store,
                                            QPointer<IntegrationsModel> model,
                                            IntegrationProvider provider);
    static QCoro::Task<> runToolConnect(QPointer<WorkspaceStore> store,
                                        QPointer<IntegrationsModel> model, ToolProvider provider,
                                        bool reconnect);
    static QCoro::Task<> runLoad(QPointer<IntegrationsModel> model);

    std::optional<ToolConnection> toolById(const QString &id) const;
    std::optional<ConnectedAccount> accountById(const QString &id) const;
    std::optional<QUrl> installLink() const;
    void startLoad();
    void setBusyId(std::optional<QString> id);
    void setConfirmId(std::optional<QString> id);
    void refresh();

    QPointer<WorkspaceStore> m_store;
    QPointer<IntegrationsModel> m_integrations;
    QList<QMetaObject::Connection> m_connections;
    QString m_query;
    QString m_normalisedQuery;
    double m_width = 0;
    std::optional<QString> m_busyId;
    std::optional<QString> m_confirmId;
    bool m_complete = false;
    bool m_shownOnce = false;
    ConnectorsListing m_listing;
    QString m_announcement;
    ConnectedCardsModel *m_cards;
    BrowseRowsModel *m_browseRows;
};

} // namespace vesko
