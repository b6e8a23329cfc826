#pragma once

#include <QDateTime>
#include <QLocale>
#include <QString>

namespace vesko {

// `date` told relative to `now` in the language of `locale`, in full words and with the named
// forms where the language has them: "now", "5 minutes ago", "yesterday", "last week". The
// largest unit of which at least one has passed is used.
QString relativeTime(const QDateTime &date, const QDateTime &now,
                     const QLocale &locale = QLocale());

} // namespace vesko
