/*
 * Answers the two note-sharing endpoints by reading a note through a lookup callback, changing its
 * JSON and handing it to a writer callback, so no notes are kept here. handle() picks the endpoint
 * from the path; both endpoints then check the body, fetch the note through ownedNote(), alter it,
 * write it and reply with shareState(). Each failed check sends its own reply and returns before
 * the writer runs, so a refused request leaves the note as it was.
 */
#include "dev_sharing.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QRandomGenerator>

namespace vesko::devservice {

namespace {

// Derives "success" from the status, so the two cannot disagree: 200 gives true, 400 and above
// give false.
HttpResponse answer(int status, QJsonObject body)
{
    body.insert(QStringLiteral("success"), status < 400);
    return HttpResponse::json(status, body);
}

HttpResponse failure(int status, const QString &message, const QString &code)
{
    return answer(status,
                  { { QStringLiteral("error"), message }, { QStringLiteral("code"), code } });
}

std::optional<QJsonObject> jsonBody(const HttpRequest &request)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(request.body, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    return document.object();
}

bool isEmailAddress(const QString &address)
{
    const QStringList pieces = address.split(QLatin1Char('@'));
    return address.size() <= 320 && pieces.size() == 2 && !pieces[0].isEmpty()
        && pieces[1].contains(QLatin1Char('.')) && !pieces[1].startsWith(QLatin1Char('.'))
        && !pieces[1].endsWith(QLatin1Char('.'))
        && std::none_of(address.cbegin(), address.cend(), [](QChar c) { return c.isSpace(); });
}

QString newShareToken()
{
    static const char alphabet[] = "abcdefghijklmnopqrstuvwxyz0123456789";
    QString token;
    // bounded(36) yields 0 to 35, which covers the 26 letters and 10 digits and never reaches the
    // array's closing null.
    for (int i = 0; i < 20; ++i)
        token.append(QLatin1Char(alphabet[QRandomGenerator::global()->bounded(36)]));
    return token;
}

} // namespace

DevSharing::DevSharing(std::function<QUrl()> baseUrl, NoteLookup lookup, NoteWriter writer)
    : m_baseUrl(std::move(baseUrl))
    , m_lookup(std::move(lookup))
    , m_writer(std::move(writer))
{
    // Without the fixture the failing domain stays empty, and invite() then skips its check for
    // undeliverable addresses.
    QFile file(QStringLiteral(":/devservice/sharing.json"));
    if (file.open(QIODevice::ReadOnly)) {
        const QJsonObject fixture = QJsonDocument::fromJson(file.readAll()).object();
        m_failingDomain = fixture.value(QStringLiteral("failingInviteDomain")).toString();
        m_failingMessage = fixture.value(QStringLiteral("failingInviteMessage")).toString();
    }
}

bool DevSharing::handle(const HttpRequest &request, const QString &userId,
                        const HttpResponder &respond)
{
    const QStringList &s = request.segments;
    const bool isInvite
        = s.size() == 3 && s[1] == QLatin1String("share") && s[2] == QLatin1String("email");
    const bool isAccess
        = s.size() == 4 && s[1] == QLatin1String("notes") && s[3] == QLatin1String("share");
    if (!isInvite && !isAccess)
        return false;
    if (request.method != "POST") {
        HttpResponse refused = failure(405, QStringLiteral("This method is not allowed here."),
                                       QStringLiteral("method_not_allowed"));
        refused.setHeader("Allow", "POST");
        respond(refused);
    } else if (isInvite) {
        invite(request, userId, respond);
    } else {
        changeAccess(request, userId, s[2], respond);
    }
    return true;
}

// An empty result means the reply has already been sent, so callers must return without responding
// again. A note that the lookup finds but that belongs to someone else gets 403 instead of 404.
std::optional<QJsonObject> DevSharing::ownedNote(const QString &userId, const QString &noteId,
                                                 const HttpResponder &respond) const
{
    const std::optional<QJsonObject> note = m_lookup(userId, noteId);
    if (!note) {
        respond(failure(404, QStringLiteral("Note not found."), QStringLiteral("not_found")));
        return std::nullopt;
    }
    if (note->value(QStringLiteral("userId")).toString() != userId) {
        respond(failure(403, QStringLiteral("Only the note's owner can change who has access."),
                        QStringLiteral("forbidden")));
        return std::nullopt;
    }
    return note;
}

void DevSharing::invite(const HttpRequest &request, const QString &userId,
                        const HttpResponder &respond)
{
    const auto body = jsonBody(request);
    if (!body) {
        respond(failure(400, QStringLiteral("The request body is not a JSON object."),
                        QStringLiteral("invalid_json")));
        return;
    }
    const QString email = body->value(QStringLiteral("email")).toString().trimmed().toLower();
    const QString noteId = body->value(QStringLiteral("noteId")).toString();
    if (!isEmailAddress(email)) {
        respond(failure(400, QStringLiteral("Enter a valid e-mail address."),
                        QStringLiteral("invalid_email")));
        return;
    }
    std::optional<QJsonObject> note = ownedNote(userId, noteId, respond);
    if (!note)
        return;
    if (!m_failingDomain.isEmpty() && email.endsWith(QLatin1Char('@') + m_failingDomain)) {
        respond(failure(422, m_failingMessage, QStringLiteral("invite_undeliverable")));
        return;
    }
    QJsonArray invited = note->value(QStringLiteral("invitedEmails")).toArray();
    // Inviting the same address twice leaves one entry, yet the note is still written and the
    // reply is the same success.
    if (!invited.contains(email))
        invited.append(email);
    note->insert(QStringLiteral("invitedEmails"), invited);
    m_writer(noteId, *note);
    respond(answer(200, shareState(*note)));
}

void DevSharing::changeAccess(const HttpRequest &request, const QString &userId,
                              const QString &noteId, const HttpResponder &respond)
{
    const auto body = jsonBody(request);
    const bool hasShared = body && body->value(QStringLiteral("isShared")).isBool();
    const bool hasRemove = body && body->value(QStringLiteral("removeEmail")).isString();
    // Equal flags mean that neither or both members came with the right type. {"isShared": "yes"}
    // counts as neither, since a string is not a boolean.
    if (hasShared == hasRemove) {
        respond(failure(400, QStringLiteral("Send either \"isShared\" or \"removeEmail\"."),
                        QStringLiteral("invalid_share")));
        return;
    }
    std::optional<QJsonObject> note = ownedNote(userId, noteId, respond);
    if (!note)
        return;
    if (hasShared) {
        const bool shared = body->value(QStringLiteral("isShared")).toBool();
        note->insert(QStringLiteral("isShared"), shared);
        // The token is made once and outlives switching sharing off, so sharing the note again
        // brings back the same link.
        if (shared && note->value(QStringLiteral("shareToken")).toString().isEmpty())
            note->insert(QStringLiteral("shareToken"), newShareToken());
    } else {
        const QString removed = body->value(QStringLiteral("removeEmail")).toString().toLower();
        QJsonArray kept;
        for (const QJsonValue &entry : note->value(QStringLiteral("invitedEmails")).toArray()) {
            // Both sides are lowered, so an entry stored in mixed case is still removed, while the
            // others keep their spelling. An address that is not on the list removes nothing and
            // still succeeds.
            if (entry.toString().toLower() != removed)
                kept.append(entry);
        }
        note->insert(QStringLiteral("invitedEmails"), kept);
    }
    m_writer(noteId, *note);
    respond(answer(200, shareState(*note)));
}

QJsonObject DevSharing::shareState(const QJsonObject &note) const
{
    QJsonObject state {
        { QStringLiteral("isShared"), note.value(QStringLiteral("isShared")).toBool() },
        { QStringLiteral("invitedEmails"), note.value(QStringLiteral("invitedEmails")).toArray() }
    };
    const QString token = note.value(QStringLiteral("shareToken")).toString();
    // The token, and with it the link, is reported even while "isShared" is false; a note without
    // a token has neither member.
    if (!token.isEmpty()) {
        state.insert(QStringLiteral("shareToken"), token);
        QUrl link = m_baseUrl();
        link.setPath(QStringLiteral("/shared/notes/") + token);
        state.insert(QStringLiteral("shareUrl"), link.toString());
    }
    return state;
}

} // namespace vesko::devservice
