#include "act/act_thread_model.h"
#include "platform/app_paths.h"
#include "platform/user_defaults.h"
#include "store/workspace_store.h"
#include "support/fake_service.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QInputMethodEvent>
#include <QJsonArray>
#include <QJsonDocument>
#include <QQmlEngine>
#include <QTemporaryDir>
#include <QtQml/qqmlextensionplugin.h>
#include <QtQuickTest>

#include <memory>

Q_IMPORT_QML_PLUGIN(Vesko_ActPlugin)
Q_IMPORT_QML_PLUGIN(Vesko_Ask_WidgetsPlugin)
Q_IMPORT_QML_PLUGIN(Vesko_DesignPlugin)
Q_IMPORT_QML_PLUGIN(Vesko_DictationPlugin)
Q_IMPORT_QML_PLUGIN(Vesko_StorePlugin)

namespace {

using vesko::test::FakeReply;
using vesko::test::RecordedRequest;

// The thread screen's views over a real thread model and store, talking to the loopback fake
// service: each case serves the thread's first page and reads what the service was sent.
class Fixture : public QObject
{
    Q_OBJECT
    Q_PROPERTY(vesko::WorkspaceStore *store READ store NOTIFY storeChanged)

public:
    Fixture()
    {
        vesko::AppPaths::setRootsForTesting(m_dir.filePath(QStringLiteral("support")),
                                            m_dir.filePath(QStringLiteral("tmp")));
        m_defaults = std::make_unique<vesko::UserDefaults>(m_dir.filePath(QStringLiteral("d.ini")));
        m_service.otherwise([](const RecordedRequest &request) {
            if (request.method == "GET" && request.path == "/api/integrations")
                return FakeReply::json(
                    200, QJsonObject { { "accounts", QJsonArray() }, { "tools", QJsonArray() } });
            if (request.method == "POST" && request.path == "/api/agent")
                return FakeReply::stall();
            return FakeReply::json(200, QJsonObject { { "ok", true } });
        });
        reset();
    }

    vesko::WorkspaceStore *store() const { return m_store.get(); }

    // A fresh store; the thread's first page comes from `rows` (the service's JSON), a stalled
    // reply when `page` is "stall", a failure when it is "fail".
    Q_INVOKABLE void reset(const QVariantList &rows = {}, const QString &page = {})
    {
        if (page == QLatin1String("stall"))
            m_service.on("GET", "/api/agent/thread", FakeReply::stall());
        else if (page == QLatin1String("fail"))
            m_service.on("GET", "/api/agent/thread", FakeReply::json(500, QJsonObject()));
        else
            m_service.on(
                "GET", "/api/agent/thread",
                FakeReply::json(200,
                                QJsonObject { { "messages", QJsonArray::fromVariantList(rows) },
                                              { "hasMore", false } }));
        vesko::VeskoUser user;
        user.id = QStringLiteral("u-1");
        user.email = QStringLiteral("ada@example.com");
        user.displayName = QStringLiteral("Ada Lovelace");
        vesko::WorkspaceStore::Environment environment;
        environment.defaults = m_defaults.get();
        m_store = std::make_unique<vesko::WorkspaceStore>(
            user, QStringLiteral("token"), vesko::APIConfiguration { m_service.baseUrl() },
            environment);
        m_since = m_service.requests().size();
        Q_EMIT storeChanged();
    }

    Q_INVOKABLE vesko::ActThreadModel *newThread()
    {
        auto *model = new vesko::ActThreadModel(this);
        return model;
    }

    // The bodies the service received for requests of a method whose path starts so.
    Q_INVOKABLE QVariantList received(const QString &method, const QString &pathPrefix) const
    {
        QVariantList bodies;
        const QList<RecordedRequest> &requests = m_service.requests();
        for (qsizetype i = m_since; i < requests.size(); ++i) {
            const RecordedRequest &request = requests[i];
            if (request.method == method.toLatin1()
                && QString::fromLatin1(request.path).startsWith(pathPrefix))
                bodies.append(request.json().toVariantMap());
        }
        return bodies;
    }

    // An input method starts composing in the item: the text is its pre-edit, not yet committed.
    Q_INVOKABLE void compose(QObject *item, const QString &preedit)
    {
        QInputMethodEvent event(preedit, {});
        QCoreApplication::sendEvent(item, &event);
    }

    Q_INVOKABLE QString clipboardText() const { return QGuiApplication::clipboard()->text(); }

Q_SIGNALS:
    void storeChanged();

private:
    QTemporaryDir m_dir;
    vesko::test::FakeService m_service;
    std::unique_ptr<vesko::UserDefaults> m_defaults;
    std::unique_ptr<vesko::WorkspaceStore> m_store;
    qsizetype m_since = 0;
};

} // namespace

class Setup : public QObject
{
    Q_OBJECT
public Q_SLOTS:
    void qmlEngineAvailable(QQmlEngine *engine)
    {
        engine->addImportPath(QStringLiteral("qrc:/"));
        m_fixture = std::make_unique<Fixture>();
        qmlRegisterSingletonInstance("ActTestFixture", 1, 0, "Fixture", m_fixture.get());
    }

private:
    std::unique_ptr<Fixture> m_fixture;
};

QUICK_TEST_MAIN_WITH_SETUP(act, Setup)

#include "qml_test_main.moc"
