#include "dictation/dictation_spacing.h"

#include <QTextBoundaryFinder>

namespace vesko::DictationSpacing {

const QStringList closingMarks
    = { QStringLiteral("."),      QStringLiteral(","),      QStringLiteral("!"),
        QStringLiteral("?"),      QStringLiteral(";"),      QStringLiteral(":"),
        QStringLiteral(")"),      QStringLiteral("]"),      QStringLiteral("}"),
        QStringLiteral("%"),      QStringLiteral("'"),      QStringLiteral("\u2019"),
        QStringLiteral("\u201D"), QStringLiteral("\u3002"), QStringLiteral("\uFF0C"),
        QStringLiteral("\uFF01"), QStringLiteral("\uFF1F"), QStringLiteral("\uFF1B"),
        QStringLiteral("\uFF1A"), QStringLiteral("\u3001"), QStringLiteral("\uFF09"),
        QStringLiteral("\u300D"), QStringLiteral("\u300F"), QStringLiteral("\u3011") };

const QStringList openingMarks
    = { QStringLiteral("("),      QStringLiteral("["),      QStringLiteral("{"),
        QStringLiteral("\u201C"), QStringLiteral("\u2018"), QStringLiteral("\uFF08"),
        QStringLiteral("\u300C"), QStringLiteral("\u300E"), QStringLiteral("\u3010"),
        QStringLiteral("/"),      QStringLiteral("-") };

namespace {

char32_t firstScalar(const QString &character)
{
    if (character.isEmpty())
        return 0;
    const QChar high = character.at(0);
    if (high.isHighSurrogate() && character.size() > 1 && character.at(1).isLowSurrogate())
        return QChar::surrogateToUcs4(high, character.at(1));
    return high.unicode();
}

bool isWhiteSpace(const QString &character)
{
    return QChar::isSpace(firstScalar(character));
}

} // namespace

bool isNoSpaceScript(const QString &character)
{
    const char32_t c = firstScalar(character);
    return (c >= 0x3000 && c <= 0x303F) || (c >= 0x3040 && c <= 0x30FF)
        || (c >= 0x3400 && c <= 0x4DBF) || (c >= 0x4E00 && c <= 0x9FFF)
        || (c >= 0xF900 && c <= 0xFAFF) || (c >= 0xFF00 && c <= 0xFFEF)
        || (c >= 0x20000 && c <= 0x2FFFF);
}

bool needsSpace(const std::optional<QString> &left, const std::optional<QString> &right)
{
    if (!left || !right || left->isEmpty() || right->isEmpty())
        return false;
    if (isWhiteSpace(*left) || isWhiteSpace(*right))
        return false;
    if (isNoSpaceScript(*left) && isNoSpaceScript(*right))
        return false;
    if (closingMarks.contains(*right))
        return false;
    if (openingMarks.contains(*left))
        return false;
    return true;
}

QString pad(const QString &fragment, const QString &before, const QString &after)
{
    const QString trimmed = fragment.trimmed();
    if (trimmed.isEmpty())
        return QString();
    QString result = trimmed;
    if (needsSpace(lastCharacter(before), firstCharacter(trimmed)))
        result.prepend(QLatin1Char(' '));
    if (needsSpace(lastCharacter(trimmed), firstCharacter(after)))
        result.append(QLatin1Char(' '));
    return result;
}

std::optional<QString> firstCharacter(const QString &text)
{
    if (text.isEmpty())
        return std::nullopt;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    const qsizetype end = finder.toNextBoundary();
    return text.left(end > 0 ? end : text.size());
}

std::optional<QString> lastCharacter(const QString &text)
{
    if (text.isEmpty())
        return std::nullopt;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    finder.toEnd();
    const qsizetype start = finder.toPreviousBoundary();
    return text.mid(start >= 0 ? start : 0);
}

int characterCount(const QString &text)
{
    if (text.isEmpty())
        return 0;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    int count = 0;
    while (finder.toNextBoundary() > 0)
        ++count;
    return count;
}

QString droppingCharacters(const QString &text, int count)
{
    if (count <= 0)
        return text;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    qsizetype position = 0;
    for (int i = 0; i < count; ++i) {
        position = finder.toNextBoundary();
        if (position < 0)
            return QString();
    }
    return text.mid(position);
}

} // namespace vesko::DictationSpacing
