/*
 * Turns two dotted versions into lists of numbers and walks both from the left, so the first
 * differing position decides the order. If either text fails to parse, the comparison ends without
 * a result.
 */
#include "platform/update_version.h"

#include <QList>
#include <QStringList>

namespace vesko {

namespace {

std::optional<QList<quint64>> parts(const QString &version)
{
    if (version.isEmpty())
        return std::nullopt;
    QList<quint64> numbers;
    for (const QString &part : version.split(QLatin1Char('.'))) {
        // Digits only: no sign, no spaces, no suffix ("2.0-beta" is not a build version).
        if (part.isEmpty() || part.size() > 18)
            return std::nullopt;
        for (const QChar c : part) {
            if (c < QLatin1Char('0') || c > QLatin1Char('9'))
                return std::nullopt;
        }
        // Eighteen digits at most stay below the quint64 limit of about 1.8e19, so this conversion
        // cannot overflow.
        numbers.append(part.toULongLong());
    }
    return numbers;
}

} // namespace

std::optional<int> compareVersions(const QString &left, const QString &right)
{
    const auto a = parts(left);
    const auto b = parts(right);
    if (!a || !b)
        return std::nullopt;
    const qsizetype count = std::max(a->size(), b->size());
    for (qsizetype i = 0; i < count; ++i) {
        // The shorter version counts as padded with zeros: "1.2" against "1.2.1" compares 0 with 1
        // and gives -1.
        const quint64 x = i < a->size() ? a->at(i) : 0;
        const quint64 y = i < b->size() ? b->at(i) : 0;
        if (x != y)
            return x < y ? -1 : 1;
    }
    return 0;
}

} // namespace vesko
