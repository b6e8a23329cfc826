#include "act/act_thread_model.h"
#include "platform/app_paths.h"
#include "platform/user_defaults.h"
#include "store/workspace_store.h"
#include "support/fake_service.h"

#include <QBuffer>
#include <QClipboard>
#include <QDateTime>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QInputMethodEvent>
#include <QJsonArray>
#include <QJsonDocument>
#include <QPainter>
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
        // Files the views open go to a stand-in of the desktop's opener, which notes them.
        QDir().mkpath(m_dir.filePath(QStringLiteral("bin")));
        QFile opener(m_dir.filePath(QStringLiteral("bin/xdg-open")));
        if (opener.open(QIODevice::WriteOnly)) {
            opener.write("#!/bin/sh\nprintf '%s\\n' \"$1\" >> '"
                         + m_dir.filePath(QStringLiteral("opened-files.txt")).toUtf8() + "'\n");
            opener.close();
            opener.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        }
        qputenv("PATH", m_dir.filePath(QStringLiteral("bin")).toUtf8() + ':' + qgetenv("PATH"));
        reset();
    }
    ~Fixture() override
    {
        for (const char *scheme : { "http", "https", "file", "javascript", "mailto", "ftp" })
            QDesktopServices::unsetUrlHandler(QString::fromLatin1(scheme));
    }

    vesko::WorkspaceStore *store() const { return m_store.get(); }

    // A fresh store; the thread's first page comes from `rows` (the service's JSON), a stalled
    // reply when `page` is "stall", a failure when it is "fail".
    Q_INVOKABLE void reset(const QVariantList &rows = {}, const QString &page = {})
    {
        // Links the views open land here rather than in a browser. Set at each reset: each test
        // file has a fixture of its own, and the one it replaces unsets them when it goes.
        for (const char *scheme : { "http", "https", "file", "javascript", "mailto", "ftp" })
            QDesktopServices::setUrlHandler(QString::fromLatin1(scheme), this, "recordOpened");
        serveThread(rows, page);
        agentAnswers(QStringLiteral("stall"));
        // Uploads come back at once with no attachment in them, so the draft fails.
        m_service.on("POST", "/api/agent/attachments",
                     FakeReply::json(200, QJsonObject { { "ok", true } }));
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
        m_opened.clear();
        QFile::remove(m_dir.filePath(QStringLiteral("opened-files.txt")));
        Q_EMIT storeChanged();
    }

    // The thread's pages from now on, as `reset` takes them. What the agent answers joins the
    // thread the way a real service stores it, so a later page (the refresh when the application
    // becomes active) still holds it.
    Q_INVOKABLE void serveThread(const QVariantList &rows, const QString &page = {})
    {
        m_thread = QJsonArray::fromVariantList(rows);
        if (page == QLatin1String("stall"))
            m_service.on("GET", "/api/agent/thread", FakeReply::stall());
        else if (page == QLatin1String("fail"))
            m_service.on("GET", "/api/agent/thread", FakeReply::json(500, QJsonObject()));
        else
            m_service.on("GET", "/api/agent/thread", [this](const RecordedRequest &) {
                return FakeReply::json(
                    200, QJsonObject { { "messages", m_thread }, { "hasMore", false } });
            });
    }

    // How the agent answers a turn: "stall" (never), "fail" (500) or "ack" (acknowledges the
    // batch and answers "Noted.").
    Q_INVOKABLE void agentAnswers(const QString &mode)
    {
        if (mode == QLatin1String("fail")) {
            m_service.on("POST", "/api/agent", FakeReply::json(500, QJsonObject()));
            return;
        }
        if (mode != QLatin1String("ack")) {
            m_service.on("POST", "/api/agent", FakeReply::stall());
            return;
        }
        m_service.on("POST", "/api/agent", [this](const RecordedRequest &request) {
            const QString now = QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs);
            QJsonArray ids;
            for (const QJsonValue &value : request.json().value("messages").toArray()) {
                const QJsonObject item = value.toObject();
                ids.append(item.value("id"));
                store({ { "id", QStringLiteral("srv-user-%1").arg(m_thread.size() + 1) },
                        { "clientId", item.value("id") },
                        { "role", "user" },
                        { "text", item.value("text") },
                        { "createdAt", now } });
            }
            const QString answerId = QStringLiteral("srv-answer-%1").arg(m_thread.size() + 1);
            store({ { "id", answerId },
                    { "role", "assistant" },
                    { "text", "Noted." },
                    { "turn", QJsonObject { { "reply", "Noted." } } },
                    { "createdAt", now } });
            const auto event = [](const QJsonObject &object) -> QByteArray {
                return "data: " + QJsonDocument(object).toJson(QJsonDocument::Compact) + "\n\n";
            };
            return FakeReply::events({ event({ { "type", "ack" }, { "ids", ids } }),
                                       event({ { "type", "reply" }, { "text", "Noted." } }),
                                       event({ { "type", "turn" },
                                               { "turn", QJsonObject { { "reply", "Noted." } } },
                                               { "messageId", answerId },
                                               { "createdAt", now } }) });
        });
    }

    // Attachments being uploaded stay uploading, until the next reset.
    Q_INVOKABLE void stallUploads()
    {
        m_service.on("POST", "/api/agent/attachments", FakeReply::stall());
    }

    Q_INVOKABLE QString baseUrl() const { return m_service.baseUrl().toString(); }

    // Serves a `width` × `height` PNG of one colour at `path`.
    Q_INVOKABLE void servePhoto(const QString &path, int width, int height)
    {
        QImage image(width, height, QImage::Format_RGB32);
        image.fill(QColor(40, 110, 180));
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "PNG");
        m_service.on("GET", path.toUtf8(), FakeReply::text(200, bytes, "image/png"));
    }

    // Writes a `width` × `height` JPEG, its left half red and its right half blue, in the test's
    // folder; gives its path.
    Q_INVOKABLE QString writePhoto(const QString &name, int width, int height) const
    {
        QImage image(width, height, QImage::Format_RGB32);
        image.fill(Qt::blue);
        QPainter(&image).fillRect(0, 0, width / 2, height, Qt::red);
        const QString path = m_dir.filePath(name);
        return image.save(path, "JPEG", 95) ? path : QString();
    }

    Q_INVOKABLE void serveText(const QString &path, const QString &text, const QString &type)
    {
        m_service.on("GET", path.toUtf8(), FakeReply::text(200, text.toUtf8(), type.toLatin1()));
    }

    // What the views asked the desktop to open, oldest first: links, and files by their path.
    Q_INVOKABLE QStringList opened() const
    {
        QStringList all = m_opened;
        QFile files(m_dir.filePath(QStringLiteral("opened-files.txt")));
        if (files.open(QIODevice::ReadOnly))
            all += QString::fromUtf8(files.read(1 << 20)).split(u'\n', Qt::SkipEmptyParts);
        return all;
    }

    // The opened copy of an attachment: whether it exists, its bytes and whether only we may
    // read and write it.
    Q_INVOKABLE QVariantMap openedCopy(const QString &id, const QString &name) const
    {
        QFile file(vesko::AppPaths::temporary() + QStringLiteral("/vesko-act-attachments/") + id
                   + u'/' + name);
        if (!file.open(QIODevice::ReadOnly))
            return { { QStringLiteral("exists"), false } };
        const QFile::Permissions own = QFile::ReadOwner | QFile::WriteOwner;
        const QFile::Permissions anyone = own | QFile::ReadGroup | QFile::WriteGroup
            | QFile::ReadOther | QFile::WriteOther | QFile::ExeOwner | QFile::ExeGroup
            | QFile::ExeOther;
        return { { QStringLiteral("exists"), true },
                 { QStringLiteral("text"), QString::fromUtf8(file.read(1 << 20)) },
                 { QStringLiteral("private"), (file.permissions() & anyone) == own } };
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

    // The input method commits `text` in place of its pre-edit.
    Q_INVOKABLE void commit(QObject *item, const QString &text)
    {
        QInputMethodEvent event(QString(), {});
        event.setCommitString(text);
        QCoreApplication::sendEvent(item, &event);
    }

    Q_INVOKABLE QString clipboardText() const { return QGuiApplication::clipboard()->text(); }

public Q_SLOTS:
    void recordOpened(const QUrl &url) { m_opened.append(url.toString()); }

Q_SIGNALS:
    void storeChanged();

private:
    // Keeps a message on the thread with the next sequence number.
    void store(QJsonObject message)
    {
        qint64 seq = 0;
        for (const QJsonValue &row : std::as_const(m_thread))
            seq = std::max<qint64>(seq, row.toObject().value("seq").toInteger());
        message.insert("conversationId", "act-u-1");
        message.insert("seq", seq + 1);
        m_thread.append(message);
    }

    QTemporaryDir m_dir;
    vesko::test::FakeService m_service;
    std::unique_ptr<vesko::UserDefaults> m_defaults;
    std::unique_ptr<vesko::WorkspaceStore> m_store;
    qsizetype m_since = 0;
    QJsonArray m_thread;
    QStringList m_opened;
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
