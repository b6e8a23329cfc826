#pragma once

#include "http_server.h"

#include <QJsonObject>
#include <QString>
#include <QUrl>

#include <functional>
#include <optional>

namespace vesko::devservice {

// Sharing of notes: invitations by e-mail (POST "/api/share/email") and the note's access
// (POST "/api/notes/{id}/share" with {isShared} or {removeEmail}), each answered with the note's
// share state. Only a note's owner may change who has access. An invitation to an address of the
// fixture's failing domain is refused with the service's message, so that the client's failure
// path can be tried.
class DevSharing
{
public:
    // The note of that id as the signed-in user lists it, if they do.
    using NoteLookup
        = std::function<std::optional<QJsonObject>(const QString &userId, const QString &noteId)>;
    // Stores a changed note as its next version; its owner stays.
    using NoteWriter = std::function<void(const QString &noteId, QJsonObject note)>;

    DevSharing(std::function<QUrl()> baseUrl, NoteLookup lookup, NoteWriter writer);

    // Answers the request and returns true when it is one of the sharing endpoints.
    bool handle(const HttpRequest &request, const QString &userId, const HttpResponder &respond);

private:
    void invite(const HttpRequest &request, const QString &userId, const HttpResponder &respond);
    void changeAccess(const HttpRequest &request, const QString &userId, const QString &noteId,
                      const HttpResponder &respond);
    // The note the user may change, or the failure to answer with.
    std::optional<QJsonObject> ownedNote(const QString &userId, const QString &noteId,
                                         const HttpResponder &respond) const;
    QJsonObject shareState(const QJsonObject &note) const;

    std::function<QUrl()> m_baseUrl;
    NoteLookup m_lookup;
    NoteWriter m_writer;
    QString m_failingDomain;
    QString m_failingMessage;
};

} // namespace vesko::devservice
