#include "design/tabular_digits.h"

#include <QFont>
#include <QHash>
#include <QList>
#include <QTextBoundaryFinder>
#include <QTextCharFormat>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextLayout>

#include <algorithm>

namespace vesko {

namespace {

// Text is laid out in 64ths of a pixel, and a font keeps its letter spacing cut to that grid. The
// spacing here is worked out on the grid, so that each digit's advance and spacing add up to
// exactly its cell and two texts of one shape come out exactly as wide.
constexpr int kGrid = 64;

int gridUnits(qreal pixels)
{
    return int(pixels * kGrid); // cut toward zero, as QFont keeps it
}

bool isDigit(QChar c)
{
    return c >= u'0' && c <= u'9';
}

// The advances of graphemes in one font, without its letter spacing, as a document with the same
// metrics lays them out. A place shows one font and a few characters, each measured once.
class Advances
{
public:
    Advances(QFont font, bool designMetrics)
        : m_font(std::move(font))
    {
        m_font.setLetterSpacing(QFont::AbsoluteSpacing, 0);
        m_option.setUseDesignMetrics(designMetrics);
        m_key = m_font.key() + (designMetrics ? u"|design|" : u"|hinted|");
    }

    int of(const QString &grapheme) const
    {
        thread_local QHash<QString, int> measured;
        const QString key = m_key + grapheme;
        if (const auto found = measured.constFind(key); found != measured.cend())
            return *found;
        QTextLayout layout(grapheme, m_font);
        layout.setTextOption(m_option);
        layout.beginLayout();
        const QTextLine line = layout.createLine();
        layout.endLayout();
        const int advance = qRound(line.horizontalAdvance() * kGrid);
        measured.insert(key, advance);
        return advance;
    }

    // The width of every digit's cell: the advance of the widest digit.
    int cell() const
    {
        int widest = 0;
        for (char16_t digit = u'0'; digit <= u'9'; ++digit)
            widest = std::max(widest, of(QString(QChar(digit))));
        return widest;
    }

private:
    QFont m_font;
    QTextOption m_option;
    QString m_key;
};

// One grapheme of the text: its characters, its advance and the spacing added after it (grid
// units).
struct Grapheme
{
    QString text;
    int advance = 0;
    int extra = 0;
    bool digit = false;
};

} // namespace

TabularText insertTabularDigits(QTextCursor &cursor, const QString &text,
                                const QTextCharFormat &format)
{
    const QFont font = format.font();
    const QTextDocument *document = cursor.document();
    const Advances advances(font, document && document->defaultTextOption().useDesignMetrics());
    const int cell = advances.cell();

    // Spacing belongs to a whole grapheme: a mark that followed a digit, or the character before
    // one, must not be cut from its base into a run of other spacing.
    QList<Grapheme> graphemes;
    QTextBoundaryFinder boundaries(QTextBoundaryFinder::Grapheme, text);
    for (qsizetype start = 0; start < text.size();) {
        boundaries.setPosition(start);
        const qsizetype end = std::max(boundaries.toNextBoundary(), start + 1);
        const QString characters = text.sliced(start, end - start);
        graphemes.append({ characters, advances.of(characters), 0, isDigit(characters.front()) });
        start = end;
    }

    // A digit's cell is shared out as half its slack before the digit and the rest after it.
    const bool absolute = font.letterSpacingType() == QFont::AbsoluteSpacing;
    const int tracking = absolute ? gridUnits(font.letterSpacing()) : 0;
    int leading = 0;
    for (qsizetype i = 0; i < graphemes.size(); ++i) {
        Grapheme &grapheme = graphemes[i];
        const int slack = grapheme.digit ? cell - grapheme.advance : 0;
        const int before = slack / 2;
        grapheme.extra += slack - before;
        if (i > 0)
            graphemes[i - 1].extra += before;
        else
            leading = before;
    }

    // A digit, and whatever stands before one, is a run of its own that is not kerned, as tabular
    // figures are not: a pair kerned in one text and not in the next would change its width.
    int width = 0;
    for (qsizetype i = 0; i < graphemes.size(); ++i) {
        const Grapheme &grapheme = graphemes[i];
        width += grapheme.advance + tracking + grapheme.extra;
        const bool beforeDigit = i + 1 < graphemes.size() && graphemes[i + 1].digit;
        if (!grapheme.digit && !beforeDigit) {
            cursor.insertText(grapheme.text, format);
            continue;
        }
        QTextCharFormat spaced = format;
        spaced.setFontKerning(false);
        spaced.setFontLetterSpacingType(QFont::AbsoluteSpacing);
        spaced.setFontLetterSpacing(qreal(tracking + grapheme.extra) / kGrid);
        cursor.insertText(grapheme.text, spaced);
    }
    return { qreal(leading) / kGrid, qreal(leading + width) / kGrid };
}

} // namespace vesko
