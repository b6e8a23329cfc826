#pragma once

#include <QList>
#include <QString>

#include <memory>
#include <optional>

struct URegularExpression;

namespace vesko {

// A compiled ICU regular expression over UTF-16 text. The note-text rules are written in ICU's
// syntax (Unicode classes, look-behind, "$n" templates), so they run on ICU itself rather than on
// a look-alike engine.
class IcuRegex
{
public:
    enum Option { NoOptions = 0, AnchorsMatchLines = 1, CaseInsensitive = 2 };

    // None when the pattern does not compile.
    static std::optional<IcuRegex> compile(const QString &pattern, int options = NoOptions);

    // Every match replaced, left to right, without overlaps; "$1" names a group.
    QString replaceAll(const QString &text, const QString &replacement) const;
    bool matches(const QString &text) const; // anywhere in the text

    struct Span
    {
        qsizetype start = -1;
        qsizetype end = -1;
    };
    // The span of `group` in the first match, or none without a match.
    std::optional<Span> firstMatch(const QString &text, int group) const;
    // The spans of `group` in every match, left to right, without overlaps.
    QList<Span> allMatches(const QString &text, int group = 0) const;

    // Text that matches itself literally, and text that a template inserts literally.
    static QString escapedPattern(const QString &text);
    static QString escapedTemplate(const QString &text);

private:
    struct Closer
    {
        void operator()(URegularExpression *regex) const;
    };
    explicit IcuRegex(std::shared_ptr<URegularExpression> regex)
        : m_regex(std::move(regex))
    {
    }
    std::shared_ptr<URegularExpression> m_regex;
};

} // namespace vesko
