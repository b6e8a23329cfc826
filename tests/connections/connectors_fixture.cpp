/*
 * Runs the connectors page's store and integrations model against a fake service that holds the
 * accounts and tools in JSON lists. Requests go to answer(), which reads or changes those lists
 * and replies with them. A sign-in passes through connect, then a recorded web sign-in that the
 * test settles with allowSignIn, failSignIn or cancelSignIn, then complete, which adds the
 * connection. With m_holdChanges or m_holdLists set, replies stay open until releaseChanges or
 * releaseLists ends them, so a test can look at the page while it waits.
 */
#include "connectors_fixture.h"

#include "connections/provider_mark.h"
#include "platform/app_paths.h"

#include <QDir>
#include <QImage>

#include <QJsonDocument>
#include <QUrlQuery>

namespace vesko::test {

namespace {

using namespace Qt::StringLiterals;

FakeReply failure(int status, const QString &message, const QString &code = u"failed"_s)
{
    return FakeReply::json(
        status, QJsonObject { { "success", false }, { "error", message }, { "code", code } });
}

// Returns -1 when no element has the id; callers check for that before they use the index.
qsizetype indexOfId(const QJsonArray &array, const QString &id)
{
    for (qsizetype index = 0; index < array.size(); ++index)
        if (array.at(index).toObject().value("id"_L1).toString() == id)
            return index;
    return -1;
}

QString categoryOf(const QString &provider)
{
    return provider == u"slack"_s ? u"chat"_s : u"tasks"_s;
}

} // namespace

// The order matters: the service has its handler before the store learns its address, and the
// model is built from the store's api, so the store must exist first.
ConnectorsFixture::ConnectorsFixture(QObject *parent)
    : QObject(parent)
{
    AppPaths::setRootsForTesting(m_dir.filePath(u"support"_s), m_dir.filePath(u"tmp"_s));
    m_providers = { { "google", QJsonObject { { "configured", true } } },
                    { "microsoft", QJsonObject { { "configured", true } } } };
    // This is what the lists report as configured. Whether connect turns a provider down is
    // decided separately, by m_notConfigured and m_refused in answer().
    for (const char *provider : { "linear", "asana", "jira", "github", "slack" })
        m_toolProviders.insert(QLatin1String(provider), QJsonObject { { "configured", true } });
    m_service.otherwise([this](const RecordedRequest &request) { return answer(request); });

    VeskoUser user;
    user.id = u"u-1"_s;
    user.email = u"ada@example.com"_s;
    m_defaults = std::make_unique<UserDefaults>(m_dir.filePath(u"defaults.ini"_s));
    WorkspaceStore::Environment environment;
    // The store gets a plain pointer, so the defaults must live at least as long as it does. The
    // destructor sees to that.
    environment.defaults = m_defaults.get();
    environment.clock = &m_clock;
    m_store = std::make_unique<WorkspaceStore>(
        user, u"fixture-token"_s, APIConfiguration { m_service.baseUrl() }, environment);
    const auto webAuth = m_webAuth.function();
    m_integrations = new IntegrationsModel(
        m_store->api(),
        [this, webAuth](QUrl url, QString scheme, CancellationToken token) {
            // Queued, so the signal goes out on a later turn of the event loop. A direct call
            // would reach listeners before webAuth below has been called, and they could not
            // answer the sign-in yet.
            QMetaObject::invokeMethod(this, &ConnectorsFixture::signInStarted,
                                      Qt::QueuedConnection);
            return webAuth(std::move(url), std::move(scheme), std::move(token));
        },
        &m_clock, m_store.get());
    m_store->setIntegrations(m_integrations);
}

ConnectorsFixture::~ConnectorsFixture()
{
    ProviderMarkAssets::setSearchFolders({});
    // Replies still held are ended first, so no request is left waiting on an open body.
    releaseChanges();
    releaseLists();
    // The view under test may still hold the store for a moment: it goes on the next turn.
    WorkspaceStore *store = m_store.release();
    // As a child of the store, the defaults are deleted from the store's QObject destructor, after
    // its own destructor has run. Left in their own pointer they would go before the store does.
    m_defaults.release()->setParent(store);
    store->deleteLater();
}

QString ConnectorsFixture::screenshotDir()
{
    return QStringLiteral(CONNECTORS_SCREENSHOT_DIR);
}

// A status other than 200 makes the directory request fail, and the targets are then not sent. A
// later call for the same tool replaces the earlier one.
void ConnectorsFixture::setDirectory(const QString &toolId, const QJsonArray &targets, int status)
{
    m_directories.insert(toolId, { targets, status });
}

void ConnectorsFixture::releaseChanges()
{
    // The exchange empties the member before anything is written, so a second call finds nothing
    // to send twice, and a reply held in the meantime waits for the next call.
    for (auto &[body, bytes] : std::exchange(m_held, {})) {
        body->write(bytes);
        body->end();
    }
}

// The bytes were made when the request came in. A list changed since then arrives in its older
// form, which lets a test have a late answer cross a change.
void ConnectorsFixture::releaseLists()
{
    for (auto &[body, bytes] : std::exchange(m_heldLists, {})) {
        body->write(bytes);
        body->end();
    }
}

void ConnectorsFixture::provideMarkImages(const QStringList &names)
{
    const QString folder = m_dir.filePath(u"marks"_s);
    QDir().mkpath(folder);
    // Clears the images of an earlier call, so the folder holds just the given names. The folder
    // itself goes too and is made again before saving.
    QDir(folder).removeRecursively();
    QDir().mkpath(folder);
    QImage image(44, 44, QImage::Format_ARGB32);
    image.fill(QColor(0x20, 0x90, 0x40));
    for (const QString &name : names)
        image.save(folder + u'/' + name + u".png"_s);
    ProviderMarkAssets::setSearchFolders({ folder });
}

// Shows the service's side, not what the model believes. An id that is not there gives an empty
// object.
QJsonObject ConnectorsFixture::serviceTool(const QString &id) const
{
    const qsizetype index = indexOfId(m_tools, id);
    return index < 0 ? QJsonObject() : m_tools.at(index).toObject();
}

// Paths are compared as they were sent, so an id with special characters must be given here in its
// percent-encoded form.
int ConnectorsFixture::requestCount(const QString &method, const QString &path) const
{
    int count = 0;
    for (const RecordedRequest &request : m_service.requests())
        if (request.method == method.toLatin1() && request.path == path.toLatin1())
            ++count;
    return count;
}

// The loop runs on after a match, so the latest request wins. With no match the object is empty.
QJsonObject ConnectorsFixture::lastBody(const QString &method, const QString &path) const
{
    QJsonObject body;
    for (const RecordedRequest &request : m_service.requests())
        if (request.method == method.toLatin1() && request.path == path.toLatin1())
            body = request.json();
    return body;
}

bool ConnectorsFixture::waitForRequests(int count)
{
    return m_service.waitForRequests(count);
}

void ConnectorsFixture::load()
{
    await(m_integrations->load());
}

// The provider is read from the consent address that answer() made and sent back inside the
// result: for Slack the callback carries "R-slack". The complete request then names the provider
// without the fixture having to remember it.
void ConnectorsFixture::allowSignIn(int index)
{
    const QUrl started = m_webAuth.calls.at(index)->url;
    const QString provider = QUrlQuery(started).queryItemValue(u"provider"_s);
    m_webAuth.answer(index, QUrl(u"ai.tarnwick.app:/integrations/callback?result=R-"_s + provider));
}

// The callback does arrive here, with an error in place of a result. A cancelled sign-in differs
// in that it yields no address at all.
void ConnectorsFixture::failSignIn(int index, const QString &code)
{
    m_webAuth.answer(index, QUrl(u"ai.tarnwick.app:/integrations/callback?error="_s + code));
}

void ConnectorsFixture::cancelSignIn(int index)
{
    m_webAuth.answer(index, std::nullopt);
}

// Serves accounts and tools alike: key names the list in the reply and also decides how far a new
// default reaches. A DELETE removes the element, and other methods are taken as a change to its
// fields.
FakeReply ConnectorsFixture::change(const RecordedRequest &request, QJsonArray &list,
                                    const QString &id, const QString &key)
{
    const qsizetype index = indexOfId(list, id);
    if (index < 0)
        return failure(404, u"Not connected."_s, u"not_found"_s);
    // Comes before any change, so a failed request leaves the list as it was.
    if (m_failingIds.contains(id))
        return failure(500, u"Something broke on our side."_s);
    if (request.method == "DELETE") {
        list.removeAt(index);
    } else {
        const QJsonObject body = request.json();
        QJsonObject element = list.at(index).toObject();
        // Only true acts. Sending false does not take the default away from an element.
        if (body.value("isDefault"_L1) == QJsonValue(true)) {
            const QString category = element.value("category"_L1).toString();
            for (qsizetype other = 0; other < list.size(); ++other) {
                QJsonObject entry = list.at(other).toObject();
                // Tools have one default per category, accounts one in all. Making Linear the
                // default clears GitHub, also a tasks tool, and leaves Slack in chat alone.
                if (key == u"tools"_s && entry.value("category"_L1).toString() != category)
                    continue;
                entry.insert("isDefault"_L1, other == index);
                list.replace(other, entry);
            }
            // The loop has written the new flag into the list, not into this copy. Without reading
            // it again, the replace below would put the old flag back.
            element = list.at(index).toObject();
        }
        if (body.contains("access"_L1))
            element.insert("access"_L1, body.value("access"_L1));
        // Asks whether the key is present and not whether it has a value, so a null in the request
        // is stored and clears the target.
        if (body.contains("defaultTarget"_L1))
            element.insert("defaultTarget"_L1, body.value("defaultTarget"_L1));
        list.replace(index, element);
    }
    // The change is already made at this point. Holding delays the reply alone, so serviceTool()
    // shows the new state while the page is still waiting.
    const QByteArray bytes
        = QJsonDocument(QJsonObject { { "success", true }, { key, list } }).toJson();
    if (!m_holdChanges)
        return FakeReply::json(200, QJsonObject { { "success", true }, { key, list } });
    auto body = std::make_shared<LiveBody>();
    // The body is shared between the reply and the held list, so it can still be written to once
    // this function has returned.
    m_held.append({ body, bytes });
    FakeReply reply = FakeReply::liveEvents(body);
    // Labels the held body as JSON, the type a reply that is not held has.
    reply.headers = { { "Content-Type", "application/json" } };
    return reply;
}

FakeReply ConnectorsFixture::answer(const RecordedRequest &request)
{
    // Split before decoding, so an encoded slash inside an id does not start a new segment. The id
    // is decoded later on its own. In /api/integrations/tools/t1/directory it is segment 3 of 0 to
    // 4.
    const QStringList segments = QString::fromUtf8(request.path).split(u'/', Qt::SkipEmptyParts);
    if (segments.size() < 2 || segments.at(0) != u"api"_s || segments.at(1) != u"integrations"_s)
        return failure(404, u"Not found."_s, u"not_found"_s);
    if (segments.size() == 2 && request.method == "GET") {
        if (m_listFails)
            return failure(500, u"Something broke on our side."_s);
        const QJsonObject lists { { "success", true },
                                  { "accounts", m_accounts },
                                  { "providers", m_providers },
                                  { "tools", m_tools },
                                  { "toolProviders", m_toolProviders } };
        if (!m_holdLists)
            return FakeReply::json(200, lists);
        auto body = std::make_shared<LiveBody>();
        m_heldLists.append({ body, QJsonDocument(lists).toJson() });
        FakeReply reply = FakeReply::liveEvents(body);
        reply.headers = { { "Content-Type", "application/json" } };
        return reply;
    }
    if (segments.size() == 3 && segments.at(2) == u"connect"_s && request.method == "POST") {
        const QString provider = request.json().value("provider"_L1).toString();
        // Both refusals answer 400 and differ in code and message. A provider in both sets is
        // reported as not configured.
        if (m_notConfigured.contains(provider))
            return failure(400, u"Not available yet"_s, u"not_configured"_s);
        if (m_refused.contains(provider))
            return failure(400, u"The provider refused."_s, u"refused"_s);
        return FakeReply::json(
            200,
            QJsonObject {
                { "url", QString(u"https://auth.example.com/consent?provider="_s + provider) } });
    }
    if (segments.size() == 3 && segments.at(2) == u"complete"_s && request.method == "POST") {
        // Drops the "R-" that allowSignIn() put in front, so "R-google" gives "google".
        const QString provider = request.json().value("result"_L1).toString().mid(2);
        // The number grows with each sign-in, so signing in twice to one provider adds two
        // connections with different ids.
        const QString id = u"new-"_s + QString::number(m_nextId++);
        // Google and Microsoft are calendar accounts; any other name becomes a tool, in the tasks
        // category unless it is Slack. The new entry carries no isDefault, so it does not displace
        // the present default.
        if (provider == u"google"_s || provider == u"microsoft"_s) {
            m_accounts.append(
                QJsonObject { { "id", id },
                              { "provider", provider },
                              { "email", u"new@example.com"_s },
                              { "status", "active" },
                              { "capabilities", QJsonObject { { "calendar", true } } } });
        } else {
            m_tools.append(
                QJsonObject { { "id", id },
                              { "provider", provider },
                              { "category", categoryOf(provider) },
                              { "workspace", QJsonObject { { "name", "New workspace" } } },
                              { "status", "active" },
                              { "access", "read_write" } });
        }
        return FakeReply::json(
            200,
            QJsonObject { { "success", true }, { "accounts", m_accounts }, { "tools", m_tools } });
    }
    if (segments.size() == 4 && segments.at(2) == u"accounts"_s)
        return change(request, m_accounts, QUrl::fromPercentEncoding(segments.at(3).toUtf8()),
                      u"accounts"_s);
    if (segments.size() == 4 && segments.at(2) == u"tools"_s)
        return change(request, m_tools, QUrl::fromPercentEncoding(segments.at(3).toUtf8()),
                      u"tools"_s);
    if (segments.size() == 5 && segments.at(2) == u"tools"_s && segments.at(4) == u"directory"_s
        && request.method == "GET") {
        const QString id = QUrl::fromPercentEncoding(segments.at(3).toUtf8());
        // The tool itself is not looked up. An id without an entry gets an empty directory with
        // status 200, so a test need not set one for each tool.
        const auto [targets, status] = m_directories.value(id, { QJsonArray(), 200 });
        if (status != 200)
            return failure(status, u"The directory is not available."_s);
        return FakeReply::json(200,
                               QJsonObject { { "success", true },
                                             { "targets", targets },
                                             { "people", QJsonArray() } });
    }
    return failure(404, u"Not found."_s, u"not_found"_s);
}

} // namespace vesko::test
