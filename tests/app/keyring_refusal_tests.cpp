#include "app/workspace_commands.h"
#include "app/workspace_root.h"
#include "service/shared_session.h"
#include "service/sign_in_service.h"
#include "service/token_store.h"
#include "signin/authentication_store.h"
#include "signin/google_authorization_service.h"
#include "signin/google_oauth_configuration.h"
#include "store/store_fixture.h"
#include "support/test_environment.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDirIterator>
#include <QFile>
#include <QNetworkAccessManager>
#include <QNetworkRequest>
#include <QUuid>
#include <QWindow>

#include <algorithm>

// Signing in where the desktop keyring does not keep the session. Each binary run gets a keyring
// of its own from tests/support/private-keyring: gnome-keyring on a bus where no prompt can show,
// so that every prompt it raises ends dismissed.

namespace vesko::test {
namespace {

const QJsonObject kAda { { "id", "u-1" },
                         { "email", "ada@example.com" },
                         { "displayName", "Ada" } };

// Everything the test's messages said, so that what reached the log can be checked.
QStringList &logged()
{
    static QStringList lines;
    return lines;
}

void keepLogLine(QtMsgType, const QMessageLogContext &context, const QString &text)
{
    logged().append(QString::fromUtf8(context.category ? context.category : "") + u' ' + text);
    fprintf(stderr, "%s\n", qPrintable(text));
}

// Files of the test's own folders (home, settings, data, cache, temporary files) and of the
// keyring's that hold `secret`, as it is or in base64.
QStringList filesHolding(const QByteArray &secret)
{
    QStringList folders;
    for (const char *variable :
         { "HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME", "XDG_STATE_HOME",
           "XDG_RUNTIME_DIR", "TMPDIR", "VESKO_TEST_KEYRING_FOLDER" }) {
        const QString folder = qEnvironmentVariable(variable);
        if (!folder.isEmpty() && !folders.contains(folder))
            folders.append(folder);
    }
    QStringList holding;
    for (const QString &folder : folders) {
        QDirIterator files(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        while (files.hasNext()) {
            QFile file(files.next());
            if (!file.open(QIODevice::ReadOnly))
                continue;
            const QByteArray content = file.readAll();
            if (content.contains(secret) || content.contains(secret.toBase64()))
                holding.append(file.fileName());
        }
    }
    return holding;
}

class KeyringTest : public StoreTest
{
protected:
    explicit KeyringTest(QString keyring)
        : m_keyring(std::move(keyring))
    {
    }

    void SetUp() override
    {
        StoreTest::SetUp();
        // The files and the keyring searched below are those of the test environment only.
        VESKO_REQUIRE_COMPONENT(insideTestEnvironment()
                                    && qEnvironmentVariable("VESKO_TEST_PRIVATE_KEYRING")
                                        == m_keyring,
                                "A private keyring (tests/support/private-keyring) of kind \""
                                    + m_keyring.toStdString() + "\"");
        logged().clear();
        m_previousHandler = qInstallMessageHandler(keepLogLine);
        m_handlerInstalled = true;
        SharedSession::cookieJar()->setCookies({});
        m_item = "ai.tarnwick.app.tests." + QUuid::createUuid().toString(QUuid::WithoutBraces);
        m_service = std::make_shared<AuthenticationService>(APIConfiguration { service.baseUrl() });
        service.on("POST", "/api/auth/email/send-otp",
                   FakeReply::json(200, QJsonObject { { "success", true } }));
        service.on("POST", "/api/auth/email/verify-otp",
                   [this](const RecordedRequest &) { return sessionReply(); });
        service.on("POST", "/api/auth/google",
                   [this](const RecordedRequest &) { return sessionReply(); });
        service.on("GET", "/api/notes/changes", changesPage({}, {}, "c-1", false));
        setUpGoogle();
    }

    void TearDown() override
    {
        root.reset();
        authentication.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        SharedSession::cookieJar()->setCookies({});
        if (m_handlerInstalled)
            qInstallMessageHandler(m_previousHandler);
        StoreTest::TearDown();
    }

    // Every sign-in gets a token of its own, so that each can be looked for on disk.
    FakeReply sessionReply()
    {
        m_token = "session-" + QUuid::createUuid().toString(QUuid::Id128);
        return FakeReply::json(
            200, QJsonObject { { "success", true }, { "user", kAda }, { "token", m_token } });
    }

    // The service's and Google's authorisation endpoints on the loopback service; the "browser"
    // follows the authorisation page's redirect back to the sign-in's listener.
    void setUpGoogle()
    {
        GoogleOAuthConfiguration configuration;
        configuration.clientID = "123-app.apps.googleusercontent.com";
        configuration.serverClientID = "123-server.apps.googleusercontent.com";
        configuration.reversedClientID = "com.googleusercontent.apps.123-app";
        configuration.registeredURLSchemes = { configuration.reversedClientID };
        m_google = std::make_shared<GoogleAuthorizationService>(configuration);
        m_google->setEndpoints({ service.baseUrl().resolved(QUrl("/authorize")),
                                 service.baseUrl().resolved(QUrl("/token")) });
        m_google->setBrowserOpener([this](const QUrl &url) {
            m_browser.get(QNetworkRequest(url));
            return true;
        });
        service.on("GET", "/authorize", [](const RecordedRequest &request) {
            const QUrlQuery query(QString::fromUtf8(request.query));
            QUrl redirect(query.queryItemValue("redirect_uri", QUrl::FullyDecoded));
            QUrlQuery answer;
            answer.addQueryItem("code", "c0de");
            answer.addQueryItem("state", query.queryItemValue("state", QUrl::FullyDecoded));
            redirect.setQuery(answer);
            return FakeReply::empty(302).withHeader("Location", redirect.toEncoded());
        });
        service.on(
            "POST", "/token",
            FakeReply::json(
                200, QJsonObject { { "access_token", "a" }, { "id_token", "google-id-token" } }));
        m_window.create();
    }

    // A start of the application: a new authentication store over the same keyring item and
    // settings, which restores the saved session.
    AuthenticationStore &launch()
    {
        root.reset();
        authentication = std::make_unique<AuthenticationStore>(
            m_service, std::make_shared<KeychainTokenStore>(m_item, "vesko-session"), m_google);
        authentication->setUserDefaults(defaults.get());
        run(authentication->restoreSession());
        return *authentication;
    }

    void signInByCode()
    {
        run(authentication->sendEmailCode("ada@example.com"));
        run(authentication->verifyEmailCode("123456"));
    }

    void signInThroughTheBrowser() { run(authentication->signInWithGoogle(&m_window)); }

    std::optional<QString> keptToken()
    {
        return run(KeychainTokenStore(m_item, "vesko-session").readToken());
    }

    qsizetype sessionChecks() const { return requestsTo(service, "GET", "/api/auth/me").size(); }

    WorkspaceRoot &openWorkspace()
    {
        root = std::make_unique<WorkspaceRoot>();
        root->setAuthentication(authentication.get());
        root->setCommands(&commands);
        root->setConfiguration(APIConfiguration { service.baseUrl() });
        root->componentComplete();
        return *root;
    }

    // Signed in with the service's token, for this run only, and told so once.
    void expectSignedInForThisRunOnly()
    {
        ASSERT_EQ(authentication->phase().kind, AuthenticationStore::Phase::Kind::signedIn)
            << "message: " << authentication->message().toStdString();
        EXPECT_EQ(authentication->phase().user, VeskoUser::fromJson(kAda));
        EXPECT_EQ(authentication->sessionToken(), m_token);
        EXPECT_TRUE(authentication->message().isEmpty()) << authentication->message().toStdString();
        EXPECT_FALSE(authentication->operation());
        EXPECT_EQ(authentication->sessionNotice(), AuthenticationStore::kSessionNotKeptMessage);
        EXPECT_EQ(filesHolding(m_token.toUtf8()), QStringList());
        // What the keyring said is in the log, the token in no line of it.
        EXPECT_TRUE(std::any_of(logged().cbegin(), logged().cend(), [](const QString &line) {
            return line.startsWith("ai.tarnwick.app.Auth ")
                && line.contains("the keyring did not keep the session");
        })) << logged().join('\n').toStdString();
        for (const QString &line : logged())
            EXPECT_FALSE(line.contains(m_token)) << line.toStdString();
    }

    const QString m_keyring;
    QtMessageHandler m_previousHandler = nullptr;
    bool m_handlerInstalled = false;
    QString m_item;
    QString m_token;
    std::shared_ptr<AuthenticationService> m_service;
    std::shared_ptr<GoogleAuthorizationService> m_google;
    QNetworkAccessManager m_browser;
    QWindow m_window;
    std::unique_ptr<AuthenticationStore> authentication;
    WorkspaceCommands commands;
    std::unique_ptr<WorkspaceRoot> root;
};

// A keyring service with no keyring at all: writing to the default one raises the prompt that
// would create it, which ends dismissed.
class KeyringWithoutDefault : public KeyringTest
{
protected:
    KeyringWithoutDefault()
        : KeyringTest("none")
    {
    }
};

// A login keyring the test locks: reading or writing raises the unlock prompt, which ends
// dismissed.
class LockedKeyring : public KeyringTest
{
protected:
    LockedKeyring()
        : KeyringTest("login")
    {
    }

    void lockTheKeyring()
    {
        QDBusMessage lock
            = QDBusMessage::createMethodCall("org.freedesktop.secrets", "/org/freedesktop/secrets",
                                             "org.freedesktop.Secret.Service", "Lock");
        lock << QVariant::fromValue(QList<QDBusObjectPath> {
            QDBusObjectPath("/org/freedesktop/secrets/collection/login") });
        const QDBusMessage reply = QDBusConnection::sessionBus().call(lock, QDBus::Block, 20000);
        ASSERT_EQ(reply.type(), QDBusMessage::ReplyMessage) << reply.errorMessage().toStdString();
    }

    QByteArray keyringFile() const
    {
        QFile file(qEnvironmentVariable("VESKO_TEST_KEYRING_FOLDER") + "/login.keyring");
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
};

TEST_F(KeyringWithoutDefault, ASignInByCodeLastsForThisRunAndSaysSo)
{
    launch();
    ASSERT_EQ(authentication->phase().kind, AuthenticationStore::Phase::Kind::signedOut);
    signInByCode();
    expectSignedInForThisRunOnly();
    EXPECT_EQ(keptToken(), std::nullopt);

    launch();
    EXPECT_EQ(authentication->phase().kind, AuthenticationStore::Phase::Kind::signedOut);
    EXPECT_TRUE(authentication->message().isEmpty());
    EXPECT_EQ(sessionChecks(), 0);
}

TEST_F(KeyringWithoutDefault, ASignInThroughTheBrowserLastsForThisRunAndSaysSo)
{
    launch();
    signInThroughTheBrowser();
    expectSignedInForThisRunOnly();
    EXPECT_EQ(keptToken(), std::nullopt);
    EXPECT_EQ(requestsTo(service, "POST", "/api/auth/google").size(), 1);

    launch();
    EXPECT_EQ(authentication->phase().kind, AuthenticationStore::Phase::Kind::signedOut);
    EXPECT_TRUE(authentication->message().isEmpty());
    EXPECT_EQ(sessionChecks(), 0);
}

TEST_F(KeyringWithoutDefault, NotStayingSignedInAsksNothingOfTheKeyringAndSaysNothing)
{
    launch();
    authentication->setStaySignedIn(false);
    signInByCode();
    EXPECT_EQ(authentication->phase().kind, AuthenticationStore::Phase::Kind::signedIn);
    EXPECT_TRUE(authentication->sessionNotice().isEmpty());
    EXPECT_EQ(filesHolding(m_token.toUtf8()), QStringList());
}

TEST_F(KeyringWithoutDefault, TheWorkspaceTellsItOnceAndKeepsItShowing)
{
    launch();
    signInByCode();
    WorkspaceRoot &workspace = openWorkspace();
    ASSERT_NE(workspace.store(), nullptr);
    ASSERT_TRUE(workspace.store()->toast().has_value());
    EXPECT_EQ(workspace.store()->toast()->text, AuthenticationStore::kSessionNotKeptMessage);
    EXPECT_TRUE(workspace.store()->toast()->markedError);

    // The session works for this run: the store reaches the service with the token.
    ASSERT_TRUE(
        waitUntil([&] { return !requestsTo(service, "GET", "/api/notes/changes").isEmpty(); }));
    EXPECT_EQ(requestsTo(service, "GET", "/api/notes/changes").constFirst().header("Authorization"),
              "Bearer " + m_token.toUtf8());
    // Longer than a toast lasts: this one stays until it is dismissed.
    EXPECT_FALSE(waitUntil([&] { return !workspace.store()->toast(); }, 3s));
    EXPECT_EQ(workspace.store()->toast()->text, AuthenticationStore::kSessionNotKeptMessage);

    // The window closed and opened again: the same session, told nothing more.
    root.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    WorkspaceRoot &again = openWorkspace();
    ASSERT_NE(again.store(), nullptr);
    EXPECT_FALSE(again.store()->toast().has_value());
}

TEST_F(LockedKeyring, ASessionTheKeyringCannotGiveOrTakeIsToldInPlainWords)
{
    // Unlocked, the keyring keeps the session as it should, and nothing is said of it.
    launch();
    signInByCode();
    ASSERT_EQ(authentication->phase().kind, AuthenticationStore::Phase::Kind::signedIn);
    EXPECT_TRUE(authentication->sessionNotice().isEmpty());
    const QString kept = m_token;
    ASSERT_EQ(keptToken(), kept);

    lockTheKeyring();
    const QByteArray lockedFile = keyringFile();
    ASSERT_FALSE(lockedFile.isEmpty());

    // The next start cannot read the saved session: the sign-in screen says why, in words the
    // user can act on, and nothing of the session is thrown away.
    launch();
    EXPECT_EQ(authentication->phase().kind, AuthenticationStore::Phase::Kind::signedOut);
    EXPECT_EQ(authentication->message(), AuthenticationStore::kSavedSessionUnreadableMessage);
    EXPECT_EQ(sessionChecks(), 0);
    EXPECT_TRUE(defaults->contains(AuthenticationStore::kLastSignedInUserKey));
    EXPECT_EQ(keyringFile(), lockedFile);
    EXPECT_TRUE(std::any_of(logged().cbegin(), logged().cend(), [](const QString &line) {
        return line.startsWith("ai.tarnwick.app.Auth ")
            && line.contains("the saved session could not be read from the keyring");
    })) << logged().join('\n').toStdString();

    // Signing in again works for this run; the locked keyring keeps its item as it was.
    signInByCode();
    expectSignedInForThisRunOnly();
    EXPECT_EQ(keyringFile(), lockedFile);
    EXPECT_NE(m_token, kept);

    launch();
    EXPECT_EQ(authentication->phase().kind, AuthenticationStore::Phase::Kind::signedOut);
    EXPECT_EQ(authentication->message(), AuthenticationStore::kSavedSessionUnreadableMessage);
}

} // namespace
} // namespace vesko::test
