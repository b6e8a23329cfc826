#include "model/note_record.h"
#include "platform/app_paths.h"
#include "platform/user_defaults.h"
#include "store/workspace_store.h"
#include "support/fake_service.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QQmlEngine>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QtQml/qqmlextensionplugin.h>
#include <QtQuickTest>

#include <memory>

Q_IMPORT_QML_PLUGIN(Vesko_ActPlugin)
Q_IMPORT_QML_PLUGIN(Vesko_AskPlugin)
Q_IMPORT_QML_PLUGIN(Vesko_Ask_WidgetsPlugin)
Q_IMPORT_QML_PLUGIN(Vesko_DesignPlugin)
Q_IMPORT_QML_PLUGIN(Vesko_DictationPlugin)
Q_IMPORT_QML_PLUGIN(Vesko_StorePlugin)

namespace {

// The views under test read a real store over the loopback fake service, which streams the
// answers each case scripts; and a second loopback server counts every connection made to it: a
// view that fetched anything named in an answer's text would show up there.
class Fixture : public QObject
{
    Q_OBJECT
    Q_PROPERTY(vesko::WorkspaceStore *store READ store NOTIFY storeChanged)
    Q_PROPERTY(int watchPort READ watchPort CONSTANT)
    Q_PROPERTY(int watchHits READ watchHits NOTIFY watchHitsChanged)
    Q_PROPERTY(int chatRequests READ chatRequests)

public:
    Fixture()
    {
        vesko::AppPaths::setRootsForTesting(m_dir.filePath(QStringLiteral("support")),
                                            m_dir.filePath(QStringLiteral("tmp")));
        m_defaults = std::make_unique<vesko::UserDefaults>(m_dir.filePath(QStringLiteral("d.ini")));
        m_watch.listen(QHostAddress::LocalHost);
        connect(&m_watch, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket *socket = m_watch.nextPendingConnection()) {
                ++m_hits;
                socket->close();
                socket->deleteLater();
            }
            Q_EMIT watchHitsChanged();
        });
        reset();
    }

    vesko::WorkspaceStore *store() const { return m_store.get(); }
    int watchPort() const { return m_watch.serverPort(); }
    int watchHits() const { return m_hits; }
    int chatRequests() const
    {
        int count = 0;
        for (const auto &request : m_service.requests())
            count += request.path.endsWith("/chat") ? 1 : 0;
        return count;
    }

    // A fresh store for each case (and with it a fresh drawer chat).
    Q_INVOKABLE void reset()
    {
        vesko::VeskoUser user;
        user.id = QStringLiteral("u-1");
        user.email = QStringLiteral("ada@example.com");
        vesko::WorkspaceStore::Environment environment;
        environment.defaults = m_defaults.get();
        m_store = std::make_unique<vesko::WorkspaceStore>(
            user, QStringLiteral("token"), vesko::APIConfiguration { m_service.baseUrl() },
            environment);
        m_lastTitle.clear();
        m_deleted.clear();
        Q_EMIT storeChanged();
    }

    // Puts notes (the service's JSON) into the store, newest first.
    Q_INVOKABLE void setNotes(const QVariantList &notes)
    {
        QList<vesko::Note> list;
        for (const QVariant &value : notes) {
            if (auto note = vesko::Note::fromJson(QJsonValue::fromVariant(value)))
                list.append(*note);
        }
        m_store->merge(list, {}, true);
    }

    // Every chat request is answered with these pieces of text, `gap` milliseconds apart.
    Q_INVOKABLE void answerWith(const QStringList &pieces, int gap)
    {
        QList<QByteArray> events;
        for (const QString &piece : pieces)
            events.append(
                "data: "
                + QJsonDocument(QJsonObject { { "text", piece } }).toJson(QJsonDocument::Compact)
                + "\n\n");
        events.append("data: [DONE]\n\n");
        m_service.otherwise([events, gap](const vesko::test::RecordedRequest &) {
            return vesko::test::FakeReply::events(events, std::chrono::milliseconds(gap));
        });
    }

    // The saved conversations the service lists, renames (echoing the title sent) and deletes;
    // what it was asked is read back through lastTitleSent and deletedIds.
    Q_INVOKABLE void serveConversations(const QVariantList &items)
    {
        QJsonArray list;
        for (const QVariant &item : items) {
            const QJsonObject object = QJsonObject::fromVariantMap(item.toMap());
            list.append(object);
            const QByteArray path = "/api/conversations/" + object.value("id").toString().toUtf8();
            m_service.on("PATCH", path, [this](const vesko::test::RecordedRequest &request) {
                m_lastTitle = request.json().value("title").toString();
                return vesko::test::FakeReply::json(
                    200,
                    QJsonObject { { "conversation", QJsonObject { { "title", m_lastTitle } } } });
            });
            m_service.on(
                "DELETE", path,
                [this, id = object.value("id").toString()](const vesko::test::RecordedRequest &) {
                    m_deleted.append(id);
                    return vesko::test::FakeReply::json(200, QJsonObject { { "ok", true } });
                });
        }
        m_service.on("GET", "/api/conversations",
                     vesko::test::FakeReply::json(200, QJsonObject { { "conversations", list } }));
    }
    Q_INVOKABLE QString lastTitleSent() const { return m_lastTitle; }
    Q_INVOKABLE QStringList deletedIds() const { return m_deleted; }

    Q_INVOKABLE QString clipboardText() const { return QGuiApplication::clipboard()->text(); }

Q_SIGNALS:
    void storeChanged();
    void watchHitsChanged();

private:
    QTemporaryDir m_dir;
    vesko::test::FakeService m_service;
    std::unique_ptr<vesko::UserDefaults> m_defaults;
    std::unique_ptr<vesko::WorkspaceStore> m_store;
    QTcpServer m_watch;
    int m_hits = 0;
    QString m_lastTitle;
    QStringList m_deleted;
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
        qmlRegisterSingletonInstance("AskTestFixture", 1, 0, "Fixture", m_fixture.get());
    }

private:
    std::unique_ptr<Fixture> m_fixture;
};

QUICK_TEST_MAIN_WITH_SETUP(ask, Setup)

#include "qml_test_main.moc"
