#include "sharing/share_people.h"

#include <QTextBoundaryFinder>

namespace vesko {

QString SharePeople::nameFromEmail(const QString &email)
{
    const QStringList pieces = email.split(QLatin1Char('@'), Qt::SkipEmptyParts);
    return pieces.isEmpty() ? email : pieces.constFirst();
}

QString SharePeople::ownerDisplayName(const Note &note, const VeskoUser &user, bool isOwnNote)
{
    if (isOwnNote) {
        if (user.displayName && !user.displayName->isEmpty())
            return *user.displayName;
        return nameFromEmail(user.email);
    }
    if (note.ownerName && !note.ownerName->isEmpty())
        return *note.ownerName;
    return nameFromEmail(note.userEmail);
}

QString SharePeople::avatarInitial(const QString &initial)
{
    if (initial.isEmpty())
        return QStringLiteral("?");
    QTextBoundaryFinder graphemes(QTextBoundaryFinder::Grapheme, initial);
    const qsizetype end = graphemes.toNextBoundary();
    return initial.left(end > 0 ? end : 1).toUpper();
}

QString SharePeople::modalTitle(const Note &note)
{
    return QStringLiteral("Share “") + (note.title.isEmpty() ? QStringLiteral("Note") : note.title)
        + QStringLiteral("”");
}

QString SharePeople::revokeMessage(const QString &email, const QString &inkName)
{
    return QStringLiteral("Are you sure you want to revoke access for <b><font color=\"")
        + inkName.toHtmlEscaped() + QStringLiteral("\">") + email.toHtmlEscaped()
        + QStringLiteral("</font></b>? They will no longer be able to view or access this note.");
}

} // namespace vesko
