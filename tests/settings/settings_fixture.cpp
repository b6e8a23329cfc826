#include "settings_fixture.h"

#include "platform/app_paths.h"

#include <QDir>

namespace vesko::test {

SettingsFixture::SettingsFixture(QObject *parent)
    : QObject(parent)
    , m_settings(UserSettings().toJson())
{
    AppPaths::setRootsForTesting(m_dir.filePath(QStringLiteral("support")),
                                 m_dir.filePath(QStringLiteral("tmp")));
    m_service.on("GET", "/api/user/settings", [this](const RecordedRequest &) {
        return FakeReply::json(200, QJsonObject { { "settings", m_settings } });
    });
    m_service.on("PATCH", "/api/user/settings", [this](const RecordedRequest &request) {
        if (m_failSaves)
            return FakeReply::json(500, QJsonObject { { "success", false }, { "error", "No" } });
        const QJsonObject patch = request.json();
        for (auto it = patch.begin(); it != patch.end(); ++it)
            m_settings.insert(it.key(), it.value());
        return FakeReply::json(200, QJsonObject { { "settings", m_settings } });
    });
    m_service.on("GET", "/api/user/voice-profile", [this](const RecordedRequest &) {
        return FakeReply::json(
            200, QJsonObject { { "profile", QJsonObject { { "enrolled", m_enrolled } } } });
    });
    m_service.on("PUT", "/api/user/voice-profile", [this](const RecordedRequest &) {
        if (m_failUploads)
            return FakeReply::json(500, QJsonObject { { "success", false }, { "error", "No" } });
        m_enrolled = true;
        return FakeReply::json(
            200,
            QJsonObject { { "profile",
                            QJsonObject { { "enrolled", true },
                                          { "recordedAt", "2026-03-04T12:00:00Z" },
                                          { "speechSeconds", 20.4 } } } });
    });
    m_service.on("DELETE", "/api/user/voice-profile", [this](const RecordedRequest &) {
        m_enrolled = false;
        return FakeReply::json(
            200, QJsonObject { { "profile", QJsonObject { { "enrolled", false } } } });
    });
    m_service.on("DELETE", "/api/user", [this](const RecordedRequest &) {
        if (m_stallDeletion)
            return FakeReply::stall();
        return FakeReply::json(200, QJsonObject { { "success", true } });
    });

    VeskoUser user;
    user.id = QStringLiteral("u-1");
    user.email = QStringLiteral("ada@example.com");
    user.displayName = QStringLiteral("Ada Lovelace");
    // Preferences of its own: a theme one case picks does not carry over to the next.
    m_defaults = std::make_unique<UserDefaults>(m_dir.filePath(QStringLiteral("defaults.ini")));
    WorkspaceStore::Environment environment;
    environment.defaults = m_defaults.get();
    m_store
        = std::make_unique<WorkspaceStore>(user, QStringLiteral("fixture-token"),
                                           APIConfiguration { m_service.baseUrl() }, environment);
    m_store->onAccountDeleted = [this] {
        ++m_accountDeletions;
        Q_EMIT accountDeleted();
    };
}

SettingsFixture::~SettingsFixture()
{
    // The view under test may still hold the store for a moment: it goes on the next turn, with
    // the preferences it reads.
    WorkspaceStore *store = m_store.release();
    m_defaults.release()->setParent(store);
    store->deleteLater();
}

QString SettingsFixture::screenshotDir()
{
    return QStringLiteral(SETTINGS_SCREENSHOT_DIR);
}

int SettingsFixture::requestCount(const QString &method, const QString &path) const
{
    int count = 0;
    for (const RecordedRequest &request : m_service.requests())
        count += request.method == method.toLatin1() && request.path == path.toLatin1();
    return count;
}

QJsonObject SettingsFixture::lastBody(const QString &method, const QString &path) const
{
    QJsonObject body;
    for (const RecordedRequest &request : m_service.requests()) {
        if (request.method == method.toLatin1() && request.path == path.toLatin1())
            body = request.json();
    }
    return body;
}

void SettingsFixture::loadSettings()
{
    m_store->requestLoadSettings();
}

} // namespace vesko::test
