#pragma once

#include <QString>

class QTextCharFormat;
class QTextCursor;

namespace vesko {

// Digits of one width, for times and counts that change while they are read. Qt 6.4 cannot ask a
// font for its tabular figures, so each digit 0–9 gets letter spacing that centres it in a cell as
// wide as the font's widest digit; every other character keeps its own advance. A text then keeps
// its width whichever digits it shows ("0:05 / 0:20" and "0:11 / 0:20" are as wide).

// What was written.
struct TabularText
{
    // The half cell before a first digit. Letter spacing comes after a glyph, so it cannot be
    // written with the text: a text laid from its left edge is to be indented by it. Set against
    // its right edge, a text needs none (its glyphs land in their cells anyway).
    qreal leading = 0;
    // The width of the text with its leading, summed character by character as the document's
    // text option measures them (kerning between characters other than digits is not counted).
    qreal width = 0;
};

// Writes `text` at the cursor in `format`, whose font sets the cells, its digits in cells.
TabularText insertTabularDigits(QTextCursor &cursor, const QString &text,
                                const QTextCharFormat &format);

} // namespace vesko
