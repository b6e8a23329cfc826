/*
 * Plays the provider side and the server side of connecting calendars and tools, with all state in
 * memory. A connection takes three steps: startConnect stores the user's challenge under a random
 * state, decide trades that state for a random result on the way back to the application, and
 * complete trades the result plus the matching verifier for an account or tool entry. Both tokens
 * are used up by the step that redeems them. The remaining handlers list, change and remove those
 * entries, and each one answers through the responder it is given.
 */
#include "dev_integrations.h"

#include <QCryptographicHash>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRandomGenerator>
#include <QUrlQuery>

#include <algorithm>

namespace vesko::devservice {

namespace {

using namespace Qt::StringLiterals;

// A sign-in page and an allowed sign-in are good for ten minutes, as a provider's would be.
constexpr int consentLifetimeSeconds = 10 * 60;

// The one address the consent page may send the browser back to: the application's callback.
const QString kRedirectUri = u"ai.tarnwick.app:/integrations/callback"_s;

// complete sends a provider in this list to the accounts and any other to the tools, so a name put
// in both lists would be stored as an account.
const QStringList kCalendarProviders { u"google"_s, u"microsoft"_s };
// A new tool provider also needs a name in displayName and its targets in targetsOf, and counts as
// a task tool unless category says otherwise.
const QStringList kToolProviders { u"linear"_s, u"asana"_s, u"jira"_s, u"github"_s, u"slack"_s };

// A provider missing from the table is shown under its raw identifier, so callers do not have to
// handle an empty name.
QString displayName(const QString &provider)
{
    static const QHash<QString, QString> names {
        { u"google"_s, u"Google"_s }, { u"microsoft"_s, u"Microsoft Outlook"_s },
        { u"linear"_s, u"Linear"_s }, { u"asana"_s, u"Asana"_s },
        { u"jira"_s, u"Jira"_s },     { u"github"_s, u"GitHub"_s },
        { u"slack"_s, u"Slack"_s },
    };
    return names.value(provider, provider);
}

// The category decides which tools compete for one default. Linear, Asana, Jira and GitHub share a
// single default for tasks, while Slack has its own for chat.
QString category(const QString &provider)
{
    return provider == u"slack"_s ? u"chat"_s : u"tasks"_s;
}

// UTC keeps the stored text independent of the machine's time zone, and ISO 8601 marks it with a
// trailing Z.
QString nowText()
{
    return QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs);
}

// Makes the one-time states and results. 24 random bytes become 48 hexadecimal characters, which
// can go into a query string or an HTML attribute without escaping.
QString randomToken()
{
    // The buffer starts uninitialized and is filled in whole 32-bit words, 24 / 4 = 6 of them. Its
    // size has to stay a multiple of four: 26 bytes would still give 6 words and leave the last
    // two bytes unset.
    QByteArray bytes(24, Qt::Uninitialized);
    QRandomGenerator::system()->fillRange(reinterpret_cast<quint32 *>(bytes.data()),
                                          bytes.size() / qsizetype(sizeof(quint32)));
    return QString::fromLatin1(bytes.toHex());
}

// Computes the challenge that belongs to a verifier. The 32-byte digest encodes to 44 Base64
// characters including one "=", and dropping that gives the 43 that startConnect requires. The
// comparison in complete is between strings, so the alphabet and the missing padding must match
// what the client sends.
QString s256(const QString &verifier)
{
    return QString::fromLatin1(
        QCryptographicHash::hash(verifier.toUtf8(), QCryptographicHash::Sha256)
            .toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
}

// An empty text passes, because there is no character to reject. Both uses therefore test the
// length as well.
bool isUnreserved(const QString &text)
{
    return std::all_of(text.cbegin(), text.cend(), [](QChar c) {
        return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9')
            || c == u'-' || c == u'.' || c == u'_' || c == u'~';
    });
}

// 43 to 128 characters of the unreserved alphabet (RFC 7636, section 4.1).
bool isCodeVerifier(const QString &text)
{
    return text.size() >= 43 && text.size() <= 128 && isUnreserved(text);
}

// Takes the members by value so that the flag can be added to the copy. A member already called
// "success" would be overwritten.
HttpResponse ok(QJsonObject members = {})
{
    members.insert(u"success"_s, true);
    return HttpResponse::json(200, members);
}

// The message is text for people, while the code is the stable word a client can branch on.
HttpResponse failure(int status, const QString &message, const QString &code)
{
    return HttpResponse::json(
        status, { { u"success"_s, false }, { u"error"_s, message }, { u"code"_s, code } });
}

// Escapes the title but inserts the body as it is, so a caller must escape whatever it puts into
// the body and must not escape the title beforehand.
HttpResponse htmlPage(int status, const QString &title, const QString &body)
{
    HttpResponse response;
    response.status = status;
    response.setHeader("Content-Type", "text/html; charset=utf-8");
    // The consent page holds a one-time state, and a cached copy would offer links that no longer
    // work.
    response.setHeader("Cache-Control", "no-store");
    response.body
        = (u"<!doctype html>\n<html><head><meta charset=\"utf-8\"><title>"_s + title.toHtmlEscaped()
           + u"</title></head>\n<body>\n"_s + body + u"\n</body></html>\n"_s)
              .toUtf8();
    return response;
}

// Gives nothing for malformed or empty input and also for valid JSON that is not an object, such
// as an array. An empty object does pass, so callers still have to check the members.
std::optional<QJsonObject> jsonBody(const HttpRequest &request)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(request.body, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    return document.object();
}

// Returns -1 when no element has the id. Callers must test for that before they use the index.
qsizetype indexOfId(const QJsonArray &array, const QString &id)
{
    for (qsizetype index = 0; index < array.size(); ++index)
        if (array.at(index).toObject().value(u"id"_s).toString() == id)
            return index;
    return -1;
}

// Finds the first entry of a provider. complete uses it to replace an existing entry instead of
// appending, which keeps a user at one entry per provider as connections are renewed.
qsizetype indexOfProvider(const QJsonArray &array, const QString &provider)
{
    for (qsizetype index = 0; index < array.size(); ++index)
        if (array.at(index).toObject().value(u"provider"_s).toString() == provider)
            return index;
    return -1;
}

// Marks one element of the array as the default, and every other one (of the same category,
// for tools) as not.
void makeDefault(QJsonArray &array, qsizetype chosen, bool byCategory)
{
    // The index must be that of an existing element, since its category selects which others are
    // cleared.
    const QString chosenCategory = array.at(chosen).toObject().value(u"category"_s).toString();
    for (qsizetype index = 0; index < array.size(); ++index) {
        QJsonObject element = array.at(index).toObject();
        if (byCategory && element.value(u"category"_s).toString() != chosenCategory)
            continue;
        // With Linear, Slack and Jira in the array and index 2 chosen, Linear becomes false, Jira
        // becomes true and Slack is skipped because its category differs.
        element.insert(u"isDefault"_s, index == chosen);
        // The element is a copy, so the change reaches the array only through this call.
        array.replace(index, element);
    }
}

// Without a category the whole array is searched, which suits accounts. With one, only tools of
// that category count, so a first chat tool becomes a default even when a task tool already is
// one.
bool hasDefault(const QJsonArray &array, const QString &onlyCategory = {})
{
    for (const QJsonValue &value : array) {
        const QJsonObject element = value.toObject();
        if (!onlyCategory.isEmpty() && element.value(u"category"_s).toString() != onlyCategory)
            continue;
        if (element.value(u"isDefault"_s).toBool())
            return true;
    }
    return false;
}

// Without a detail the member is left out altogether rather than sent as null.
QJsonObject target(const char *id, const char *name, const char *detail = nullptr)
{
    QJsonObject object { { u"id"_s, QString::fromUtf8(id) },
                         { u"name"_s, QString::fromUtf8(name) } };
    if (detail)
        object.insert(u"detail"_s, QString::fromUtf8(detail));
    return object;
}

QJsonObject person(const char *id, const char *name, const char *handle, const char *email)
{
    return { { u"id"_s, QString::fromUtf8(id) },
             { u"name"_s, QString::fromUtf8(name) },
             { u"handle"_s, QString::fromUtf8(handle) },
             { u"email"_s, QString::fromUtf8(email) } };
}

// Serves both directory, which offers these targets, and changeTool, which accepts a default
// target only if its id is listed here. Using one table keeps the two in agreement. A provider
// without targets gets an empty array, so no default can be chosen for it.
QJsonArray targetsOf(const QString &provider)
{
    if (provider == u"slack"_s)
        return { target("C0GENERAL", "general"), target("C0LEADS", "leadership", "private"),
                 target("C0RANDOM", "random") };
    if (provider == u"linear"_s)
        return { target("team-eng", "Engineering", "ENG"), target("team-des", "Design", "DES") };
    if (provider == u"jira"_s)
        return { target("10000", "Website", "WEB"), target("10001", "Mobile", "MOB") };
    if (provider == u"asana"_s)
        return { target("p-launch", "Launch plan"), target("p-hiring", "Hiring", "private") };
    if (provider == u"github"_s)
        return { target("r-app", "vesko/app"), target("r-site", "vesko/site", "private") };
    return {};
}

} // namespace

// Keeps the function instead of a fixed address, and startConnect calls it for every link, so the
// address need not be known yet at construction. The function must not be empty, as calling an
// empty one throws.
DevIntegrations::DevIntegrations(std::function<QUrl()> baseUrl)
    : m_baseUrl(std::move(baseUrl))
{
}

// Routes by the number of path segments first, which also guards the indexing that follows. The
// first two segments are not examined here, so the caller must already have matched them. PATCH
// and DELETE share a handler, which tells them apart itself.
void DevIntegrations::api(const HttpRequest &request, const QString &userId,
                          const HttpResponder &respond)
{
    // Has to come before the dispatch: the handlers look the user up with operator[], which would
    // create an entry without the initial tools. A user who removes every tool keeps the entry, so
    // the tools are not put back on the next request.
    if (!m_connections.contains(userId))
        m_connections[userId].tools = m_initialTools;
    const QStringList &s = request.segments;
    const QByteArray &method = request.method;
    if (s.size() == 2 && method == "GET") {
        list(userId, respond);
    } else if (s.size() == 3 && s[2] == u"connect"_s && method == "POST") {
        startConnect(request, userId, respond);
    } else if (s.size() == 3 && s[2] == u"complete"_s && method == "POST") {
        complete(request, userId, respond);
    } else if (s.size() == 4 && s[2] == u"accounts"_s
               && (method == "PATCH" || method == "DELETE")) {
        changeAccount(request, userId, s[3], respond);
    } else if (s.size() == 4 && s[2] == u"tools"_s && (method == "PATCH" || method == "DELETE")) {
        changeTool(request, userId, s[3], respond);
    } else if (s.size() == 5 && s[2] == u"tools"_s && s[4] == u"directory"_s && method == "GET") {
        directory(userId, s[3], respond);
    } else {
        // A known path with the wrong method ends here too and is answered with 404.
        respond(failure(404, u"Not found."_s, u"not_found"_s));
    }
}

// Handles the browser's side of the flow. No user id arrives with these requests, so the state in
// the query is what ties them to the user who started. Two segments show the page, and a third is
// the decision taken on it.
void DevIntegrations::page(const HttpRequest &request, const HttpResponder &respond)
{
    const QStringList &s = request.segments;
    // The size tests come first because s[1] may only be read when there are at least two
    // segments.
    if (request.method != "GET" || s.size() < 2 || s.size() > 3 || s[1] != u"consent"_s) {
        respond(htmlPage(404, u"Not found"_s, u"<p>Not found.</p>"_s));
        return;
    }
    if (s.size() == 2)
        consentPage(request, respond);
    else
        decide(request, s[2], respond);
}

// Calendars and tools are reported apart, as "accounts" with "providers" and "tools" with
// "toolProviders". The provider objects say what could be connected, the arrays what this user has
// connected.
void DevIntegrations::list(const QString &userId, const HttpResponder &respond)
{
    const Connections &connections = m_connections[userId];
    QJsonObject toolProviders;
    for (const QString &provider : kToolProviders) {
        QJsonObject entry { { u"configured"_s, true } };
        if (provider == u"github"_s)
            entry.insert(u"installUrl"_s, u"https://github.com/apps/vesko-dev/installations/new"_s);
        toolProviders.insert(provider, entry);
    }
    respond(ok({ { u"accounts"_s, connections.accounts },
                 { u"providers"_s,
                   QJsonObject { { u"google"_s, QJsonObject { { u"configured"_s, true } } },
                                 { u"microsoft"_s, QJsonObject { { u"configured"_s, true } } } } },
                 { u"tools"_s, connections.tools },
                 { u"toolProviders"_s, toolProviders } }));
}

// Checks the whole request before it stores anything, so a refused request leaves no pending
// consent behind.
void DevIntegrations::startConnect(const HttpRequest &request, const QString &userId,
                                   const HttpResponder &respond)
{
    const auto body = jsonBody(request);
    if (!body) {
        respond(failure(400, u"The request body is not a JSON object."_s, u"invalid_json"_s));
        return;
    }
    // A member that is missing or not a string reads as an empty string, which then fails the
    // matching check below.
    const QString provider = body->value(u"provider"_s).toString();
    const QString challenge = body->value(u"codeChallenge"_s).toString();
    const QString redirectUri = body->value(u"redirectUri"_s).toString();
    if (!kCalendarProviders.contains(provider) && !kToolProviders.contains(provider)) {
        respond(failure(400, u"That provider can’t be connected."_s, u"unknown_provider"_s));
        return;
    }
    // A S256 challenge is the unpadded URL-safe Base64 of a SHA-256 digest: 43 characters.
    if (challenge.size() != 43 || !isUnreserved(challenge)) {
        respond(
            failure(400, u"The code challenge is missing or malformed."_s, u"invalid_challenge"_s));
        return;
    }
    // Sending the browser anywhere else would hand the one-time result to a stranger.
    if (redirectUri != kRedirectUri) {
        respond(failure(400, u"That redirect address is not allowed."_s, u"invalid_redirect"_s));
        return;
    }
    const QString state = randomToken();
    // The user, provider and challenge are remembered here because the browser brings back nothing
    // but the state.
    m_consents.insert(state,
                      { userId, provider, challenge, redirectUri,
                        QDateTime::currentDateTimeUtc().addSecs(consentLifetimeSeconds) });
    // Only the path and query of the base address are replaced, so its scheme, host and port carry
    // over into the link.
    QUrl url = m_baseUrl();
    url.setPath(u"/integrations/consent"_s);
    url.setQuery(u"state="_s + state);
    respond(ok({ { u"url"_s, url.toString(QUrl::FullyEncoded) } }));
}

// Shows the choices without using up the state, so the page can be reloaded until a decision is
// made or the time runs out.
void DevIntegrations::consentPage(const HttpRequest &request, const HttpResponder &respond)
{
    const QString state = request.query.queryItemValue(u"state"_s);
    const auto consent = m_consents.constFind(state);
    // An unknown state and an expired one get the same answer. The test against the end must come
    // first, since the iterator cannot be read otherwise.
    if (consent == m_consents.cend() || consent->expires < QDateTime::currentDateTimeUtc()) {
        respond(htmlPage(
            410, u"Sign-in expired"_s,
            u"<h1>This sign-in has expired</h1>\n<p>Start connecting again in Vesko.</p>"_s));
        return;
    }
    // Escaped here because it goes into the body. The title further down takes the plain name,
    // since htmlPage escapes titles itself and would otherwise do it twice.
    const QString name = displayName(consent->provider).toHtmlEscaped();
    // The state is placed in the link unescaped. It has just matched a stored key, and
    // startConnect makes those keys from hexadecimal digits.
    const auto link = [&](const char *decision, const QString &label) -> QString {
        return u"<a id=\""_s + QString::fromLatin1(decision) + u"\" href=\"/integrations/consent/"_s
            + QString::fromLatin1(decision) + u"?state="_s + state + u"\">"_s + label + u"</a>"_s;
    };
    const QString body = u"<h1>Connect "_s + name + u" to Vesko</h1>\n"_s
        + u"<p>The development service stands in for the sign-in page of "_s + name
        + u". Vesko asks to read and write on your behalf after you approve each action.</p>\n"_s
        + u"<p>"_s + link("allow", u"Allow"_s) + u"\n"_s + link("deny", u"Deny"_s) + u"\n"_s
        + link("cancel", u"Cancel"_s) + u"</p>"_s;
    respond(htmlPage(200, u"Connect "_s + displayName(consent->provider), body));
}

void DevIntegrations::decide(const HttpRequest &request, const QString &decision,
                             const HttpResponder &respond)
{
    // Tested before the state is looked up, so a mistyped decision does not cost the user the
    // pending sign-in.
    if (decision != u"allow"_s && decision != u"deny"_s && decision != u"cancel"_s) {
        respond(htmlPage(404, u"Not found"_s, u"<p>Not found.</p>"_s));
        return;
    }
    // A page decides once; its state is gone whatever the answer.
    const QString state = request.query.queryItemValue(u"state"_s);
    const auto found = m_consents.constFind(state);
    if (found == m_consents.cend() || found->expires < QDateTime::currentDateTimeUtc()) {
        // Drops an expired entry, and does nothing when the state was unknown.
        m_consents.remove(state);
        respond(htmlPage(
            410, u"Sign-in expired"_s,
            u"<h1>This sign-in has expired</h1>\n<p>Start connecting again in Vesko.</p>"_s));
        return;
    }
    // Copied because removing the entry invalidates the iterator, and its fields are still needed
    // below.
    const Consent consent = *found;
    m_consents.remove(state);

    QUrlQuery query;
    if (decision == u"allow"_s) {
        const QString result = randomToken();
        // The challenge moves from the consent to the grant, where complete checks it. The ten
        // minutes start afresh, so time spent on the page does not shorten the time left to
        // finish.
        m_grants.insert(result,
                        { consent.userId, consent.provider, consent.codeChallenge,
                          QDateTime::currentDateTimeUtc().addSecs(consentLifetimeSeconds) });
        query.addQueryItem(u"result"_s, result);
    } else {
        // A refusal also returns to the application, with "error" in place of "result", and
        // creates no grant. Cancelling, for example, yields the query error=cancelled.
        query.addQueryItem(u"error"_s, decision == u"deny"_s ? u"access_denied"_s : u"cancelled"_s);
    }
    QUrl callback(consent.redirectUri);
    callback.setQuery(query);
    HttpResponse response = htmlPage(302, u"Back to Vesko"_s, u"<p>Returning to Vesko…</p>"_s);
    // A fully encoded URL is plain ASCII, so the conversion to Latin-1 loses nothing.
    response.setHeader("Location", callback.toString(QUrl::FullyEncoded).toLatin1());
    respond(response);
}

// Proves that the client finishing the sign-in is the one that started it: only that client knows
// the verifier behind the challenge. The answer carries both full arrays, whichever of them
// changed.
void DevIntegrations::complete(const HttpRequest &request, const QString &userId,
                               const HttpResponder &respond)
{
    const auto body = jsonBody(request);
    if (!body) {
        respond(failure(400, u"The request body is not a JSON object."_s, u"invalid_json"_s));
        return;
    }
    const QString result = body->value(u"result"_s).toString();
    const QString verifier = body->value(u"codeVerifier"_s).toString();
    // A result is good for one attempt, right or wrong, and only for the user who signed in.
    const auto found = m_grants.constFind(result);
    // An unknown result, another user's result and an expired one are answered alike, so the reply
    // does not reveal which it was.
    if (found == m_grants.cend() || found->userId != userId
        || found->expires < QDateTime::currentDateTimeUtc()) {
        // Only the owner's expired grant is removed. An attempt by another user leaves the grant
        // in place for its owner.
        if (found != m_grants.cend() && found->userId == userId)
            m_grants.remove(result);
        respond(failure(400, u"That sign-in expired. Try connecting again."_s, u"expired"_s));
        return;
    }
    const Grant grant = *found;
    // Removed before the verifier is checked, which is what makes a wrong verifier use up the
    // result.
    m_grants.remove(result);
    if (!isCodeVerifier(verifier) || s256(verifier) != grant.codeChallenge) {
        respond(failure(400, u"The sign-in could not be verified. Try connecting again."_s,
                        u"invalid_grant"_s));
        return;
    }

    Connections &connections = m_connections[userId];
    const QString name = displayName(grant.provider);
    if (kCalendarProviders.contains(grant.provider)) {
        // Connecting a provider again renews its account.
        const qsizetype existing = indexOfProvider(connections.accounts, grant.provider);
        // The number comes from one counter shared by accounts and tools, and it advances on a
        // renewal too, although the new id is then discarded. Ids can therefore skip numbers, and
        // nothing should rely on them being consecutive.
        QJsonObject account { { u"id"_s, QString(u"acc-"_s + QString::number(m_nextId++)) },
                              { u"provider"_s, grant.provider },
                              { u"email"_s,
                                QString(u"calendar."_s + grant.provider + u"@vesko.local"_s) },
                              { u"displayName"_s, QString(u"Dev "_s + name) },
                              { u"status"_s, u"active"_s },
                              { u"isDefault"_s, !hasDefault(connections.accounts) },
                              { u"capabilities"_s, QJsonObject { { u"calendar"_s, true } } },
                              { u"connectedAt"_s, nowText() } };
        if (existing >= 0) {
            const QJsonObject old = connections.accounts.at(existing).toObject();
            // A renewal keeps the id and the default mark, so references held by the client stay
            // valid and the user's choice stands. The status and the connection time are the new
            // ones.
            account.insert(u"id"_s, old.value(u"id"_s));
            account.insert(u"isDefault"_s, old.value(u"isDefault"_s));
            connections.accounts.replace(existing, account);
        } else {
            connections.accounts.append(account);
        }
    } else {
        const QString toolCategory = category(grant.provider);
        const qsizetype existing = indexOfProvider(connections.tools, grant.provider);
        QJsonObject tool { { u"id"_s, QString(u"tool-"_s + QString::number(m_nextId++)) },
                           { u"provider"_s, grant.provider },
                           { u"category"_s, toolCategory },
                           { u"workspace"_s, QJsonObject { { u"name"_s, u"Vesko Dev"_s } } },
                           { u"email"_s, u"dev@vesko.local"_s },
                           { u"displayName"_s, u"Dev User"_s },
                           { u"status"_s, u"active"_s },
                           { u"isDefault"_s, !hasDefault(connections.tools, toolCategory) },
                           { u"defaultTarget"_s, QJsonValue::Null },
                           { u"connectedAt"_s, nowText() },
                           { u"access"_s, u"read_write"_s } };
        if (existing >= 0) {
            const QJsonObject old = connections.tools.at(existing).toObject();
            // Keeps the user's settings as well as the id, so a tool limited to read_only is not
            // widened by connecting again. The status is not kept, which makes the tool active
            // once more. Inserting an undefined value removes the key, so a member the old entry
            // lacked is missing from the new one too.
            for (const char *kept : { "id", "isDefault", "defaultTarget", "access" })
                tool.insert(QLatin1String(kept), old.value(QLatin1String(kept)));
            connections.tools.replace(existing, tool);
        } else {
            connections.tools.append(tool);
        }
    }
    respond(ok({ { u"accounts"_s, connections.accounts }, { u"tools"_s, connections.tools } }));
}

void DevIntegrations::changeAccount(const HttpRequest &request, const QString &userId,
                                    const QString &id, const HttpResponder &respond)
{
    Connections &connections = m_connections[userId];
    const qsizetype index = indexOfId(connections.accounts, id);
    if (index < 0) {
        respond(failure(404, u"That account is not connected."_s, u"not_found"_s));
        return;
    }
    if (request.method == "DELETE") {
        // Has to be read before the removal, after which the index refers to the next account or
        // to none.
        const bool wasDefault
            = connections.accounts.at(index).toObject().value(u"isDefault"_s).toBool();
        connections.accounts.removeAt(index);
        // The first remaining account takes over: deleting A from A (default), B, C makes B the
        // default. With no account left there is nothing to mark.
        if (wasDefault && !connections.accounts.isEmpty())
            makeDefault(connections.accounts, 0, false);
        respond(ok({ { u"accounts"_s, connections.accounts } }));
        return;
    }
    const auto body = jsonBody(request);
    // Only the JSON value true is accepted. A default is moved by choosing another account and
    // cannot be switched off with false.
    if (!body || body->value(u"isDefault"_s) != QJsonValue(true)) {
        respond(failure(400, u"Only making an account the default is supported."_s,
                        u"invalid_change"_s));
        return;
    }
    makeDefault(connections.accounts, index, false);
    respond(ok({ { u"accounts"_s, connections.accounts } }));
}

// A PATCH may change the access, the default target and the default mark together. The edits go to
// a copy that is written back after every check has passed, so a request with one bad member
// changes nothing.
void DevIntegrations::changeTool(const HttpRequest &request, const QString &userId,
                                 const QString &id, const HttpResponder &respond)
{
    Connections &connections = m_connections[userId];
    const qsizetype index = indexOfId(connections.tools, id);
    if (index < 0) {
        respond(failure(404, u"That tool is not connected."_s, u"not_found"_s));
        return;
    }
    if (request.method == "DELETE") {
        connections.tools.removeAt(index);
        respond(ok({ { u"tools"_s, connections.tools } }));
        return;
    }
    const auto body = jsonBody(request);
    if (!body) {
        respond(failure(400, u"The request body is not a JSON object."_s, u"invalid_json"_s));
        return;
    }
    QJsonObject tool = connections.tools.at(index).toObject();
    const QJsonValue access = body->value(u"access"_s);
    // An absent member reads as undefined and leaves the target alone, while an explicit null
    // clears it. The tests below depend on keeping the two apart.
    const QJsonValue target = body->value(u"defaultTarget"_s);
    const bool makesDefault = body->value(u"isDefault"_s) == QJsonValue(true);
    if (!access.isUndefined()) {
        if (access != u"read_write"_s && access != u"read_only"_s) {
            respond(failure(400, u"Access is read_write or read_only."_s, u"invalid_access"_s));
            return;
        }
        tool.insert(u"access"_s, access);
    }
    if (!target.isUndefined()) {
        const QJsonObject chosen = target.toObject();
        const QString targetId = chosen.value(u"id"_s).toString();
        const QJsonArray options = targetsOf(tool.value(u"provider"_s).toString());
        // The options come from the tool's own provider, so "team-eng" is accepted for Linear and
        // refused for Jira.
        const bool known
            = std::any_of(options.cbegin(), options.cend(), [&](const QJsonValue &option) {
                  return option.toObject().value(u"id"_s) == targetId;
              });
        if (!target.isNull() && (!chosen.value(u"name"_s).isString() || !known)) {
            respond(failure(400, u"That target is not in the directory."_s, u"invalid_target"_s));
            return;
        }
        // The object is built anew from the id and name, so other members the client sent along
        // are not stored.
        tool.insert(u"defaultTarget"_s,
                    target.isNull()
                        ? QJsonValue(QJsonValue::Null)
                        : QJsonValue(QJsonObject { { u"id"_s, targetId },
                                                   { u"name"_s, chosen.value(u"name"_s) } }));
    }
    // An isDefault of false counts as no change, so a request holding nothing else is refused
    // here.
    if (access.isUndefined() && target.isUndefined() && !makesDefault) {
        respond(failure(400, u"Nothing to change."_s, u"invalid_change"_s));
        return;
    }
    // The edited copy must go in before makeDefault runs. Written afterwards, it would bring back
    // the old default mark it was copied with.
    connections.tools.replace(index, tool);
    if (makesDefault)
        makeDefault(connections.tools, index, true);
    respond(ok({ { u"tools"_s, connections.tools } }));
}

// Lists what a connected tool can address: targets that depend on its provider, and the same two
// people for each provider.
void DevIntegrations::directory(const QString &userId, const QString &id,
                                const HttpResponder &respond)
{
    const Connections &connections = m_connections[userId];
    const qsizetype index = indexOfId(connections.tools, id);
    if (index < 0) {
        respond(failure(404, u"That tool is not connected."_s, u"not_found"_s));
        return;
    }
    const QJsonObject tool = connections.tools.at(index).toObject();
    // A tool in this state keeps its entry but gives no directory. Connecting its provider again
    // sets the status to active in complete, and the id stays the same.
    if (tool.value(u"status"_s) == u"reauth_required"_s) {
        respond(failure(
            400, u"Connect "_s + displayName(tool.value(u"provider"_s).toString()) + u" again."_s,
            u"reconnect"_s));
        return;
    }
    respond(ok({ { u"targets"_s, targetsOf(tool.value(u"provider"_s).toString()) },
                 { u"people"_s,
                   QJsonArray { person("U01", "Ada Lovelace", "ada", "ada@vesko.local"),
                                person("U02", "Grace Hopper", "grace", "grace@vesko.local") } } }));
}

} // namespace vesko::devservice
