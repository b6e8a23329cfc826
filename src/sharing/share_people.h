#pragma once

#include "model/note_record.h"
#include "service/sign_in_records.h"

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace vesko {

// How the share modal names people.
namespace SharePeople {

// The part of an address before its at sign: the first piece between at signs that is not
// empty, or the whole text when there is none ("@@" stays "@@", "" stays "").
QString nameFromEmail(const QString &email);

// The note owner's name: for the signed-in user's own note their display name (else the name of
// their address), for another's note the name the service sends (else the name of the note's
// address).
QString ownerDisplayName(const Note &note, const VeskoUser &user, bool isOwnNote);

// The avatar's letter: the first character of `initial` as a reader sees it (a whole grapheme:
// an accented letter, an emoji), upper-cased; "?" for an empty text.
QString avatarInitial(const QString &initial);

// "Share “title”", with "Note" for a note without a title.
QString modalTitle(const Note &note);

// The revoke confirmation's message as styled text: the address in bold in `ink`, escaped, so
// that an address holding markup shows as typed and fetches nothing.
QString revokeMessage(const QString &email, const QString &inkName);

} // namespace SharePeople

// The same rules for the views.
class SharePeopleRules : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
public:
    explicit SharePeopleRules(QObject *parent = nullptr)
        : QObject(parent)
    {
    }
    Q_INVOKABLE static QString avatarInitial(const QString &initial)
    {
        return SharePeople::avatarInitial(initial);
    }
};

} // namespace vesko
