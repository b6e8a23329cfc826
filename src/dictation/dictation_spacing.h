#pragma once

#include <QString>

#include <optional>

namespace vesko {

// Whether a space goes between two pieces of dictated text. A "character" here is what a reader
// sees as one: a grapheme cluster, held as the short string it is made of.
namespace DictationSpacing {

// Characters that take no space before them.
extern const QStringList closingMarks;
// Characters that take no space after them.
extern const QStringList openingMarks;

// Han, kana, CJK punctuation and full-width forms, judged by the first code point.
bool isNoSpaceScript(const QString &character);

// `left` is the character before the junction, `right` the one after it; an absent side is an
// empty text.
bool needsSpace(const std::optional<QString> &left, const std::optional<QString> &right);

// The fragment trimmed, with a space in front and behind only where the rule asks for one
// against the text before and after it.
QString pad(const QString &fragment, const QString &before, const QString &after);

// Grapheme helpers shared by the transcript and insertion code.
std::optional<QString> firstCharacter(const QString &text);
std::optional<QString> lastCharacter(const QString &text);
int characterCount(const QString &text);
// `text` without its first `count` characters (empty when it has no more).
QString droppingCharacters(const QString &text, int count);

} // namespace DictationSpacing

} // namespace vesko
