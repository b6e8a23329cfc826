#include "gallery_fixture.h"

#include "platform/app_paths.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonObject>
#include <QPointer>
#include <QQmlEngine>
#include <QTimeZone>

namespace vesko::test {

namespace {

QJsonObject summary(const QString &id, const QString &name, const QString &industry,
                    const QString &description)
{
    return {
        { "id", id }, { "name", name }, { "industry", industry }, { "description", description }
    };
}

QJsonObject catalogue()
{
    QJsonArray templates {
        summary("default-summary", "Default Summary", "general",
                "A balanced summary: overview, highlights, decisions and action items."),
        summary("sales-call", "Sales Call", "sales",
                "Account context, needs, objections and next steps of a customer call."),
        summary("discovery", "Discovery Call <b>with markup</b>", "sales",
                "Pain points, current tools, budget and timeline of a prospect, told at length so "
                "that the description runs past three lines of the card and is cut after the third "
                "one, whatever the width of the window happens to be at the time."),
        summary("standup", "Standup", "engineering", "Per-person updates, blockers and actions."),
        summary("orphan", "Orphan", "no-such-industry", "An industry the catalogue does not list."),
    };
    QJsonArray industries {
        QJsonObject { { "id", "general" },
                      { "label", "General" },
                      { "blurb", "Everyday meetings." },
                      { "count", 1 } },
        QJsonObject { { "id", "sales" },
                      { "label", "Sales and a label long enough to be cut short" },
                      { "blurb", "" },
                      { "count", 1200 } },
        QJsonObject { { "id", "engineering" },
                      { "label", "Engineering" },
                      { "blurb", "Builders." },
                      { "count", 1 } },
        QJsonObject { { "id", "empty" }, { "label", "Empty" }, { "blurb", "" }, { "count", 0 } },
    };
    return { { "defaultTemplateId", "default-summary" },
             { "featuredTemplateIds", QJsonArray() },
             { "industries", industries },
             { "templates", templates } };
}

FakeReply detail(const QString &id, const QString &name)
{
    return FakeReply::json(
        200,
        QJsonObject {
            { "template",
              QJsonObject { { "id", id },
                            { "name", name },
                            { "persona", "a sales coach" },
                            { "description", "Everything a rep needs after a call." },
                            { "industry", "sales" },
                            { "industryLabel", "Sales" },
                            { "outline",
                              QJsonArray { "Account — Who they are", "Needs — What hurts — and why",
                                           "Next steps" } } } } });
}

} // namespace

GalleryFixture::GalleryFixture(QObject *parent)
    : QObject(parent)
    , m_clock(QDateTime(QDate(2026, 3, 4), QTime(15, 0), QTimeZone::utc()))
{
    AppPaths::setRootsForTesting(m_dir.filePath(QStringLiteral("support")),
                                 m_dir.filePath(QStringLiteral("tmp")));
    m_defaults = std::make_unique<UserDefaults>(m_dir.filePath(QStringLiteral("defaults.ini")));
    setCatalogue(QStringLiteral("answer"));
    for (const auto &[id, name] :
         { std::pair { "sales-call", "Sales Call" },
           std::pair { "default-summary", "Default Summary" }, std::pair { "standup", "Standup" } })
        m_service.on("GET", QByteArray("/api/templates/") + id, detail(id, name));
    VeskoUser user;
    user.id = QStringLiteral("u-1");
    user.email = QStringLiteral("ada@example.com");
    WorkspaceStore::Environment environment;
    environment.clock = &m_clock;
    environment.defaults = m_defaults.get();
    m_store
        = std::make_unique<WorkspaceStore>(user, QStringLiteral("fixture-token"),
                                           APIConfiguration { m_service.baseUrl() }, environment);
}

GalleryFixture::~GalleryFixture() = default;

QString GalleryFixture::screenshotDir()
{
    const QString dir = QStringLiteral(GALLERY_SCREENSHOT_DIR);
    QDir().mkpath(dir);
    return dir;
}

void GalleryFixture::setCatalogue(const QString &how)
{
    if (how == QLatin1String("stall"))
        m_service.on("GET", "/api/templates", FakeReply::stall());
    else if (how == QLatin1String("fail"))
        m_service.on("GET", "/api/templates",
                     FakeReply::json(500, QJsonObject { { "error", "Down" } }));
    else
        m_service.on("GET", "/api/templates", FakeReply::json(200, catalogue()));
}

void GalleryFixture::failDetail(const QString &templateId)
{
    m_service.on("GET", "/api/templates/" + templateId.toUtf8(),
                 FakeReply::json(503, QJsonObject { { "error", "Unavailable" } }));
}

void GalleryFixture::stallDetail(const QString &templateId)
{
    m_service.on("GET", "/api/templates/" + templateId.toUtf8(), FakeReply::stall());
}

TemplateGalleryModel *GalleryFixture::newGallery(const QString &activeTemplateId)
{
    auto *gallery = new TemplateGalleryModel;
    // The view that takes it keeps it, also after this fixture has gone.
    QQmlEngine::setObjectOwnership(gallery, QQmlEngine::JavaScriptOwnership);
    gallery->setStore(m_store.get());
    TemplateGalleryConfiguration configuration
        = TemplateGalleryConfiguration::forNewRecordings(activeTemplateId);
    if (activeTemplateId.isEmpty())
        configuration.activeTemplateId.reset();
    gallery->setConfiguration(configuration);
    const QPointer<GalleryFixture> guard(this);
    gallery->setApplyAction([guard](TemplateChoice choice) -> QCoro::Task<> {
        if (guard)
            guard->m_lastApplied = choice.id;
        return []() -> QCoro::Task<> { co_return; }();
    });
    gallery->setCloseAction([guard] {
        if (guard)
            ++guard->m_closeCount;
    });
    return gallery;
}

} // namespace vesko::test
