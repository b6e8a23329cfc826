#pragma once

#include <QString>

// Lengths and cuts of text as the user sees it: user-perceived characters (grapheme clusters), so
// that a cut never splits an emoji, a flag or a letter from its accent.
namespace vesko {

qsizetype characterCount(QStringView text);
// The first `count` characters; the whole text when it has no more.
QString firstCharacters(const QString &text, qsizetype count);
// Whether the text holds more than `count` characters, without counting past that.
bool hasMoreCharactersThan(QStringView text, qsizetype count);

} // namespace vesko
