/*
 * Builds the state behind the sharing view tests: a scripted service, a fixed clock and a store
 * that syncs once from that service. The constructor does everything in order, so QML gets a
 * filled store. Later sharing requests go back to the same service, whose handler edits m_invited,
 * and shareRequests() lets a test read what was sent.
 */
#include "share_fixture.h"

#include "platform/app_paths.h"

#include <QCoro/QCoroTask>
#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QQmlEngine>
#include <QTimeZone>

namespace vesko::test {

ShareFixture::ShareFixture(QObject *parent)
    : QObject(parent)
    , m_clock(QDateTime(QDate(2026, 3, 4), QTime(15, 0), QTimeZone::utc()))
    , m_invited({ QStringLiteral("dana.whitfield@northwind.example"),
                  QStringLiteral("<img src=\"http://127.0.0.1:9/x\">@evil.example") })
{
    // Comes before the defaults and the store are created, so that paths taken from AppPaths lie
    // in the temporary directory and not in the user's own folders.
    AppPaths::setRootsForTesting(m_dir.filePath(QStringLiteral("support")),
                                 m_dir.filePath(QStringLiteral("tmp")));
    m_defaults = std::make_unique<UserDefaults>(m_dir.filePath(QStringLiteral("defaults.ini")));
    m_service.on("GET", "/api/user/settings",
                 FakeReply::json(200, QJsonObject { { "settings", QJsonObject() } }));
    const QJsonObject note { { "id", "n-1" },
                             { "userId", "u-1" },
                             { "userEmail", "ada@example.com" },
                             { "title", "Northwind renewal call" },
                             { "createdAt", "2026-03-04T10:00:00Z" },
                             { "status", "ready" },
                             { "summary", "Summary" },
                             { "invitedEmails", QJsonArray::fromStringList(m_invited) },
                             { "version", 1 } };
    m_service.on("GET", "/api/notes/changes",
                 FakeReply::json(200,
                                 QJsonObject { { "notes", QJsonArray { note } },
                                               { "deletedIds", QJsonArray() },
                                               { "cursor", "c-1" },
                                               { "hasMore", false } }));
    // Answers only with the fields the request touched. A removal stays in m_invited, so a second
    // removal returns a list that lacks both addresses.
    m_service.on("POST", "/api/notes/n-1/share", [this](const RecordedRequest &request) {
        const QJsonObject body = request.json();
        QJsonObject state { { "success", true } };
        if (body.contains("isShared"))
            state.insert("isShared", body.value("isShared"));
        if (body.contains("removeEmail")) {
            // Only the stored address is lowered, so a match needs the request to carry the
            // address in lower case.
            m_invited.removeIf([&](const QString &email) {
                return email.toLower() == body.value("removeEmail").toString();
            });
            state.insert("invitedEmails", QJsonArray::fromStringList(m_invited));
        }
        return FakeReply::json(200, state);
    });
    VeskoUser user;
    user.id = QStringLiteral("u-1");
    user.email = QStringLiteral("ada@example.com");
    user.displayName = QStringLiteral("Ada Lovelace");
    // Clock and defaults are handed over as plain pointers; the fixture owns both and must outlive
    // the store's use of them.
    WorkspaceStore::Environment environment;
    environment.clock = &m_clock;
    environment.defaults = m_defaults.get();
    environment.calendar.timeZone = QTimeZone::utc();
    m_store
        = std::make_unique<WorkspaceStore>(user, QStringLiteral("fixture-token"),
                                           APIConfiguration { m_service.baseUrl() }, environment);
    QCoro::Task<> pass = m_store->sync();
    // Runs the event loop until the sync has ended. Without this wait the share modal would be
    // opened before the note has arrived.
    QCoro::waitFor(std::move(pass));
    m_store->setShareOpen(true);
}

// Members are destroyed in reverse order of declaration, so the store goes before the defaults,
// the clock and the service it uses.
ShareFixture::~ShareFixture() = default;

QString ShareFixture::screenshotDir()
{
    const QString dir = QStringLiteral(SHARE_SCREENSHOT_DIR);
    QDir().mkpath(dir);
    return dir;
}

ShareModalModel *ShareFixture::newModal()
{
    // Has no parent, because the QML engine does not collect an object that has one.
    auto *modal = new ShareModalModel;
    // The view that takes it keeps it, also after this fixture has gone.
    QQmlEngine::setObjectOwnership(modal, QQmlEngine::JavaScriptOwnership);
    modal->setStore(m_store.get());
    return modal;
}

QStringList ShareFixture::shareRequests() const
{
    QStringList bodies;
    for (const RecordedRequest &request : m_service.requests()) {
        if (request.method == "POST" && request.path.endsWith("/share"))
            bodies.append(
                QString::fromUtf8(QJsonDocument(request.json()).toJson(QJsonDocument::Compact)));
    }
    return bodies;
}

} // namespace vesko::test
