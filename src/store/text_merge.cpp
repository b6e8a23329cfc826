#include "store/text_merge.h"

#include <QHash>
#include <QSet>

#include <dtl/dtl.hpp>

#include <algorithm>
#include <functional>
#include <map>
#include <optional>
#include <vector>

namespace vesko {

namespace {

using Lines = std::vector<int>;

// The lines of a text by number (each distinct line, without its ending, gets one), and whether
// the text ends its lines with CR LF.
struct NumberedText
{
    Lines lines;
    bool crlf = false;
};

class LineNumbers
{
public:
    NumberedText number(const QString &text)
    {
        NumberedText numbered;
        const QStringList split = text.split(u'\n');
        numbered.lines.reserve(size_t(split.size()));
        qsizetype crlf = 0;
        for (QString line : split) {
            if (line.endsWith(u'\r')) {
                line.chop(1);
                ++crlf;
            }
            auto it = m_numbers.find(line);
            if (it == m_numbers.end()) {
                it = m_numbers.insert(line, int(m_texts.size()));
                m_texts.append(line);
            }
            numbered.lines.push_back(*it);
        }
        // The last line has no ending; a text holds CR LF when most of its endings are.
        numbered.crlf = crlf * 2 > split.size() - 1;
        m_words.resize(size_t(m_texts.size()));
        m_contentWords.resize(size_t(m_texts.size()));
        return numbered;
    }

    bool isBlank(int line) const { return m_texts.at(line).trimmed().isEmpty(); }
    const QString &text(int line) const { return m_texts.at(line); }

    // The words of a line (parted by spaces) by number, sorted, split once per line: two lines'
    // common words are then one walk over both, however often the pair is compared.
    const std::vector<int> &words(int line)
    {
        std::optional<std::vector<int>> &words = m_words[size_t(line)];
        if (!words) {
            words.emplace();
            for (const QStringView word :
                 QStringView(m_texts.at(line)).split(u' ', Qt::SkipEmptyParts)) {
                auto it = m_wordNumbers.find(word.toString());
                if (it == m_wordNumbers.end()) {
                    it = m_wordNumbers.insert(word.toString(), int(m_wordNumbers.size()));
                    m_isContent.push_back(std::any_of(
                        word.cbegin(), word.cend(), [](QChar c) { return c.isLetterOrNumber(); }));
                }
                words->push_back(*it);
            }
            std::sort(words->begin(), words->end());
        }
        return *words;
    }

    // The words of a line that hold a letter or a digit, as `words` numbers them: markup such as
    // "-", "*" or "|" aside, which lines of a list or a table share whatever they say.
    const std::vector<int> &contentWords(int line)
    {
        std::optional<std::vector<int>> &content = m_contentWords[size_t(line)];
        if (!content) {
            content.emplace();
            for (const int word : words(line)) {
                if (m_isContent[size_t(word)])
                    content->push_back(word);
            }
        }
        return *content;
    }

    QString join(const Lines &lines, bool crlf) const
    {
        QStringList texts;
        texts.reserve(qsizetype(lines.size()));
        for (const int line : lines)
            texts.append(m_texts.at(line));
        return texts.join(crlf ? QStringLiteral("\r\n") : QStringLiteral("\n"));
    }

private:
    QHash<QString, int> m_numbers;
    QStringList m_texts;
    QHash<QString, int> m_wordNumbers;
    std::vector<bool> m_isContent; // by word number
    std::vector<std::optional<std::vector<int>>> m_words;
    std::vector<std::optional<std::vector<int>>> m_contentWords;
};

Lines slice(const Lines &lines, qsizetype from, qsizetype to)
{
    return Lines(lines.begin() + from, lines.begin() + to);
}

// The work of a search for the common lines of two runs of lines: it grows with their lines
// times the lines changed, which is at most the shorter run.
qsizetype searchWork(size_t a, size_t b)
{
    return qsizetype(a + b) * qsizetype(std::min(a, b));
}

// Beyond this much work the search for common lines is taken apart (see `matchesOf`): enough for
// any text rewritten in part, bounded for one whose lines were all moved about.
constexpr qsizetype kMostSearchWork = 500'000;

// How often a stretch past that work is taken apart again at the lines it holds once (see
// `matchesOf`): each round costs its length.
constexpr int kCompareRounds = 8;

// The lines of `a` and `b` that each holds once, matched where they keep one order: the longest
// run of them whose places rise in both, as pairs of places.
std::vector<std::pair<size_t, size_t>> anchorsOf(const Lines &a, const Lines &b)
{
    QHash<int, qsizetype> onceA; // a line's place, or -1 where it is there more than once
    for (size_t i = 0; i < a.size(); ++i) {
        auto it = onceA.find(a[i]);
        if (it == onceA.end())
            onceA.insert(a[i], qsizetype(i));
        else
            *it = -1;
    }
    QHash<int, qsizetype> onceB;
    for (size_t j = 0; j < b.size(); ++j) {
        auto it = onceB.find(b[j]);
        if (it == onceB.end())
            onceB.insert(b[j], qsizetype(j));
        else
            *it = -1;
    }
    std::vector<std::pair<size_t, size_t>> pairs; // in the order of `a`
    for (size_t i = 0; i < a.size(); ++i) {
        const qsizetype j = onceB.value(a[i], -1);
        if (onceA.value(a[i]) == qsizetype(i) && j >= 0)
            pairs.emplace_back(i, size_t(j));
    }
    // The longest run rising in `b` as well: patience sorting, each pile's top kept with the pair
    // before it.
    std::vector<size_t> tops; // per pile, the pair on top
    std::vector<qsizetype> before(pairs.size(), -1);
    for (size_t k = 0; k < pairs.size(); ++k) {
        const auto pile
            = std::lower_bound(tops.begin(), tops.end(), pairs[k].second,
                               [&](size_t top, size_t place) { return pairs[top].second < place; });
        if (pile != tops.begin())
            before[k] = qsizetype(*(pile - 1));
        if (pile == tops.end())
            tops.push_back(k);
        else
            *pile = k;
    }
    std::vector<std::pair<size_t, size_t>> run;
    for (qsizetype k = tops.empty() ? -1 : qsizetype(tops.back()); k >= 0; k = before[size_t(k)])
        run.push_back(pairs[size_t(k)]);
    std::reverse(run.begin(), run.end());
    return run;
}

// For every line of `a`, the line of `b` it stays as, or -1 where it was changed or removed:
// the common lines of a shortest edit script. The common ends are taken first, and lines that
// occur on one side only are left out of the search, since they can match nothing: a text
// rewritten on one side then costs no search at all.
std::vector<qsizetype> matchesOf(const Lines &a, const Lines &b)
{
    std::vector<qsizetype> matches(a.size(), -1);
    const qsizetype na = qsizetype(a.size());
    const qsizetype nb = qsizetype(b.size());
    qsizetype head = 0;
    while (head < na && head < nb && a[size_t(head)] == b[size_t(head)]) {
        matches[size_t(head)] = head;
        ++head;
    }
    qsizetype tail = 0;
    while (tail < na - head && tail < nb - head
           && a[size_t(na - 1 - tail)] == b[size_t(nb - 1 - tail)]) {
        matches[size_t(na - 1 - tail)] = nb - 1 - tail;
        ++tail;
    }
    if (head + tail >= na || head + tail >= nb)
        return matches;

    QHash<int, int> inA;
    QHash<int, int> inB;
    for (qsizetype i = head; i < na - tail; ++i)
        ++inA[a[size_t(i)]];
    for (qsizetype j = head; j < nb - tail; ++j)
        ++inB[b[size_t(j)]];
    Lines shortA;
    Lines shortB;
    std::vector<qsizetype> fromA;
    std::vector<qsizetype> fromB;
    for (qsizetype i = head; i < na - tail; ++i) {
        if (inB.contains(a[size_t(i)])) {
            shortA.push_back(a[size_t(i)]);
            fromA.push_back(i);
        }
    }
    for (qsizetype j = head; j < nb - tail; ++j) {
        if (inA.contains(b[size_t(j)])) {
            shortB.push_back(b[size_t(j)]);
            fromB.push_back(j);
        }
    }
    if (shortA.empty() || shortB.empty())
        return matches;
    qsizetype workLeft = kMostSearchWork;
    const auto search = [&](size_t aFrom, size_t aTo, size_t bFrom, size_t bTo) {
        const qsizetype work = searchWork(aTo - aFrom, bTo - bFrom);
        if (work == 0 || work > workLeft)
            return;
        workLeft -= work;
        const Lines partA(shortA.begin() + qsizetype(aFrom), shortA.begin() + qsizetype(aTo));
        const Lines partB(shortB.begin() + qsizetype(bFrom), shortB.begin() + qsizetype(bTo));
        dtl::Diff<int, Lines> diff(partA, partB);
        if (partA.size() + partB.size() > 4000)
            diff.onHuge();
        diff.compose();
        for (const auto &[line, info] : diff.getSes().getSequence()) {
            if (info.type == dtl::SES_COMMON && info.beforeIdx > 0 && info.afterIdx > 0)
                matches[size_t(fromA[aFrom + size_t(info.beforeIdx - 1)])]
                    = fromB[bFrom + size_t(info.afterIdx - 1)];
        }
    };
    if (searchWork(shortA.size(), shortB.size()) <= workLeft) {
        search(0, shortA.size(), 0, shortB.size());
        return matches;
    }
    const auto match = [&](size_t atA, size_t atB) { matches[size_t(fromA[atA])] = fromB[atB]; };
    // A stretch the search can no longer afford is compared cheaply before its lines are called
    // changed, so that lines one side left as they were never meet the other side's edit as a
    // rewrite (a long note of one template repeated, where few lines are there once): the lines
    // it shares at either end, then the lines it holds once on both sides as anchors, the
    // stretches between them likewise, and last line for line where both hold as many lines.
    // Each round costs the stretch's length, and the rounds are few.
    const auto compare = [&](const auto &self, size_t aFrom, size_t aTo, size_t bFrom, size_t bTo,
                             int rounds) -> void {
        while (aFrom < aTo && bFrom < bTo && shortA[aFrom] == shortB[bFrom])
            match(aFrom++, bFrom++);
        while (aFrom < aTo && bFrom < bTo && shortA[aTo - 1] == shortB[bTo - 1])
            match(--aTo, --bTo);
        if (aFrom == aTo || bFrom == bTo)
            return;
        if (searchWork(aTo - aFrom, bTo - bFrom) <= workLeft) {
            search(aFrom, aTo, bFrom, bTo);
            return;
        }
        if (rounds > 0) {
            const std::vector<std::pair<size_t, size_t>> anchors
                = anchorsOf(slice(shortA, qsizetype(aFrom), qsizetype(aTo)),
                            slice(shortB, qsizetype(bFrom), qsizetype(bTo)));
            if (!anchors.empty()) {
                size_t a = aFrom;
                size_t b = bFrom;
                for (const auto &[atA, atB] : anchors) {
                    match(aFrom + atA, bFrom + atB);
                    self(self, a, aFrom + atA, b, bFrom + atB, rounds - 1);
                    a = aFrom + atA + 1;
                    b = bFrom + atB + 1;
                }
                self(self, a, aTo, b, bTo, rounds - 1);
                return;
            }
        }
        if (aTo - aFrom == bTo - bFrom) {
            for (size_t k = 0; k < aTo - aFrom; ++k) {
                if (shortA[aFrom + k] == shortB[bFrom + k])
                    match(aFrom + k, bFrom + k);
            }
        }
    };
    const auto searchOrCompare = [&](size_t aFrom, size_t aTo, size_t bFrom, size_t bTo) {
        if (searchWork(aTo - aFrom, bTo - bFrom) <= workLeft)
            search(aFrom, aTo, bFrom, bTo);
        else
            compare(compare, aFrom, aTo, bFrom, bTo, kCompareRounds);
    };
    // Too much for one search (lines moved about all over a long text): the lines each text holds
    // once and both keep in one order hold their place, and the stretches between them are
    // searched while the work allows, and compared cheaply after.
    size_t aFrom = 0;
    size_t bFrom = 0;
    for (const auto &[atA, atB] : anchorsOf(shortA, shortB)) {
        match(atA, atB);
        searchOrCompare(aFrom, atA, bFrom, atB);
        aFrom = atA + 1;
        bFrom = atB + 1;
    }
    searchOrCompare(aFrom, shortA.size(), bFrom, shortB.size());
    return matches;
}

// One change of a side: base lines [from, to) became the side's lines [sideFrom, sideTo). An
// empty base range is an insertion before base line `from`.
struct Hunk
{
    qsizetype from = 0;
    qsizetype to = 0;
    qsizetype sideFrom = 0;
    qsizetype sideTo = 0;
    bool local = false;

    bool inserts() const { return from == to; }
};

// How many words two lines have in common, each word of one matched once: their sorted word
// numbers walked side by side.
qsizetype commonWords(const std::vector<int> &a, const std::vector<int> &b)
{
    qsizetype common = 0;
    for (auto x = a.cbegin(), y = b.cbegin(); x != a.cend() && y != b.cend();) {
        if (*x < *y) {
            ++x;
        } else if (*y < *x) {
            ++y;
        } else {
            ++common;
            ++x;
            ++y;
        }
    }
    return common;
}

// Whether two lines are one line edited rather than two lines: at least half the words of the
// longer one are words of the other ("Call Bob" and "Call Bob about budget", "A-44" and "A-44
// B-90"), blank lines aside.
bool alike(const std::vector<int> &wordsA, const std::vector<int> &wordsB)
{
    if (wordsA.empty() || wordsB.empty())
        return false;
    return commonWords(wordsA, wordsB) * 2 >= qsizetype(std::max(wordsA.size(), wordsB.size()));
}

// Whether a line is a piece of another, as when a line is split or shortened: at least half its
// words are words of that line.
bool pieceOf(const std::vector<int> &whole, const std::vector<int> &words)
{
    return !words.empty() && commonWords(whole, words) * 2 >= qsizetype(words.size());
}

// Whether a line put in elsewhere is one taken away, edited: the two alike, or one holding every
// word of the other (a line grown or cut short, however much), by the words that say something
// (see `LineNumbers::contentWords`), since any two items of a list share their markup.
bool editOf(const std::vector<int> &was, const std::vector<int> &now)
{
    if (was.empty() || now.empty())
        return false;
    const qsizetype common = commonWords(was, now);
    return common * 2 >= qsizetype(std::max(was.size(), now.size()))
        || common == qsizetype(std::min(was.size(), now.size()));
}

// Beyond this many pairs of lines a changed stretch is left whole rather than searched for lines
// edited in place; beyond this many in one merge, every further stretch is. A merge costs then
// little more than its texts' length, whatever their shape.
constexpr qsizetype kMostPairsToCompare = 40000;
constexpr qsizetype kMostPairsInAMerge = 160000;

// The most lines and characters of the merges that run on the main thread, the most work their
// searches for common lines may take, and the most words their comparisons of lines pair by pair
// may walk: their worst shapes end well within a frame there (see store_sync_bench).
constexpr qsizetype kQuickLines = 4000;
constexpr qsizetype kQuickCharacters = 300000;
constexpr qsizetype kQuickSearchWork = 60'000;
constexpr qsizetype kQuickPairWork = 2'000'000;

// The pairs of lines one merge may still compare.
class PairBudget
{
public:
    // Takes `pairs` when that many are left.
    bool take(qsizetype pairs)
    {
        if (pairs > kMostPairsToCompare || pairs > m_left)
            return false;
        m_left -= pairs;
        return true;
    }

private:
    qsizetype m_left = kMostPairsInAMerge;
};

// A side's changes. Lines a side only removed are removed one by one: a removal of several
// lines is as many removals, so that where the other side changed one of them, the region both
// changed is that line alone, and the removal of its neighbours holds. Likewise a stretch whose
// lines were edited in place (no line of it kept as it was) is taken apart into those edits and
// the removals and insertions between them, so that the other side's change of one of its lines
// meets that edit alone, not the whole stretch.
void addHunks(const std::vector<qsizetype> &matches, const Lines &base, const Lines &side,
              LineNumbers &numbers, PairBudget &budget, bool local, std::vector<Hunk> &hunks)
{
    // The lines, blank lines aside, that the side took away somewhere and put in somewhere.
    QSet<int> takenAway;
    std::vector<bool> kept(side.size(), false);
    for (size_t p = 0; p < base.size(); ++p) {
        if (matches[p] >= 0)
            kept[size_t(matches[p])] = true;
        else if (!numbers.isBlank(base[p]))
            takenAway.insert(base[p]);
    }
    QSet<int> putIn;
    for (size_t j = 0; j < side.size(); ++j) {
        if (!kept[j] && !numbers.isBlank(side[j]))
            putIn.insert(side[j]);
    }
    const auto add = [&](qsizetype from, qsizetype to, qsizetype sideFrom, qsizetype sideTo) {
        if (sideFrom < sideTo) {
            hunks.push_back({ from, to, sideFrom, sideTo, local });
            return;
        }
        for (qsizetype line = from; line < to; ++line)
            hunks.push_back({ line, line + 1, sideFrom, sideFrom, local });
    };
    const auto addChanged = [&](qsizetype from, qsizetype to, qsizetype sideFrom,
                                qsizetype sideTo) {
        const qsizetype rows = to - from;
        const qsizetype columns = sideTo - sideFrom;
        // Lines that became blank lines only were removed, and the blank lines added after them;
        // a text emptied whole keeps nothing of its one empty line. Either way, where the other
        // side changed one of those lines, that line alone meets the removal.
        const bool blanked = std::all_of(side.begin() + sideFrom, side.begin() + sideTo,
                                         [&](int line) { return numbers.isBlank(line); });
        if (rows > 0 && columns > 0 && blanked) {
            add(from, to, sideFrom, sideFrom);
            if (side.size() > 1)
                add(to, to, sideFrom, sideTo);
            return;
        }
        // A line taken away here that the side put in elsewhere as it was, or one put in here
        // that was taken away elsewhere, moved: it is no edit of a line beside it (see `movedBy`).
        const auto movedAway = [&](qsizetype r) { return putIn.contains(base[size_t(from + r)]); };
        const auto movedHere
            = [&](qsizetype c) { return takenAway.contains(side[size_t(sideFrom + c)]); };
        // Lines changed and not edited in place: rewritten, unless a moved line is among them;
        // then they are removed one by one and the side's lines put in after them, so that the
        // move is a line taken away and one put in, as everywhere.
        const auto addRewrite = [&](qsizetype r, qsizetype rTo, qsizetype c, qsizetype cTo) {
            bool moved = false;
            for (qsizetype row = r; !moved && row < rTo; ++row)
                moved = movedAway(row);
            for (qsizetype column = c; !moved && column < cTo; ++column)
                moved = movedHere(column);
            if (!moved || r == rTo || c == cTo) {
                add(from + r, from + rTo, sideFrom + c, sideFrom + cTo);
                return;
            }
            add(from + r, from + rTo, sideFrom + c, sideFrom + c);
            add(from + rTo, from + rTo, sideFrom + c, sideFrom + cTo);
        };
        if (rows == 0 || columns == 0 || (rows == 1 && columns == 1)
            || !budget.take(rows * columns)) {
            addRewrite(0, rows, 0, columns);
            return;
        }
        static const std::vector<int> kNoWords;
        std::vector<const std::vector<int> *> baseWords;
        baseWords.reserve(size_t(rows));
        for (qsizetype r = 0; r < rows; ++r)
            baseWords.push_back(movedAway(r) ? &kNoWords : &numbers.words(base[size_t(from + r)]));
        std::vector<const std::vector<int> *> sideWords;
        sideWords.reserve(size_t(columns));
        for (qsizetype c = 0; c < columns; ++c)
            sideWords.push_back(movedHere(c) ? &kNoWords
                                             : &numbers.words(side[size_t(sideFrom + c)]));
        // The longest run of lines edited in place, in order.
        std::vector<int> longest(size_t((rows + 1) * (columns + 1)), 0);
        const auto at = [&](qsizetype r, qsizetype c) -> int & {
            return longest[size_t(r * (columns + 1) + c)];
        };
        for (qsizetype r = rows - 1; r >= 0; --r) {
            for (qsizetype c = columns - 1; c >= 0; --c) {
                const bool edited = alike(*baseWords[size_t(r)], *sideWords[size_t(c)]);
                at(r, c) = edited ? at(r + 1, c + 1) + 1 : std::max(at(r + 1, c), at(r, c + 1));
            }
        }
        if (at(0, 0) == 0) {
            addRewrite(0, rows, 0, columns);
            return;
        }
        // The pairs, each with the lines next to its edit that are pieces of its base line (the
        // line split in two or more), so that a split meets the other side's change whole.
        struct Edit
        {
            qsizetype row;
            qsizetype sideFrom;
            qsizetype sideTo;
        };
        std::vector<Edit> edits;
        for (qsizetype r = 0, c = 0; r < rows && c < columns;) {
            const bool edited = alike(*baseWords[size_t(r)], *sideWords[size_t(c)]);
            if (edited && at(r, c) == at(r + 1, c + 1) + 1) {
                edits.push_back({ r, c, c + 1 });
                ++r;
                ++c;
            } else if (at(r + 1, c) >= at(r, c + 1)) {
                ++r;
            } else {
                ++c;
            }
        }
        const auto isPiece = [&](qsizetype r, qsizetype c) {
            return pieceOf(*baseWords[size_t(r)], *sideWords[size_t(c)]);
        };
        for (size_t k = 0; k < edits.size(); ++k) {
            Edit &edit = edits[k];
            const qsizetype before = k == 0 ? 0 : edits[k - 1].sideTo;
            const qsizetype after = k + 1 == edits.size() ? columns : edits[k + 1].sideFrom;
            while (edit.sideFrom > before && isPiece(edit.row, edit.sideFrom - 1))
                --edit.sideFrom;
            while (edit.sideTo < after && isPiece(edit.row, edit.sideTo))
                ++edit.sideTo;
        }
        qsizetype gapRow = 0;
        qsizetype gapColumn = 0;
        for (const Edit &edit : edits) {
            if (edit.row > gapRow || edit.sideFrom > gapColumn)
                addRewrite(gapRow, edit.row, gapColumn, edit.sideFrom);
            add(from + edit.row, from + edit.row + 1, sideFrom + edit.sideFrom,
                sideFrom + edit.sideTo);
            gapRow = edit.row + 1;
            gapColumn = edit.sideTo;
        }
        if (rows > gapRow || columns > gapColumn)
            addRewrite(gapRow, rows, gapColumn, columns);
    };
    qsizetype i = 0;
    qsizetype j = 0;
    const qsizetype n = qsizetype(matches.size());
    for (qsizetype at = 0; at < n; ++at) {
        const qsizetype match = matches[size_t(at)];
        if (match < 0)
            continue;
        if (at > i || match > j)
            addChanged(i, at, j, match);
        i = at + 1;
        j = match + 1;
    }
    if (i < n || j < qsizetype(side.size()))
        addChanged(i, n, j, qsizetype(side.size()));
}

// Lines of two texts, each once: the common lines of the two in order, and between them what only
// one side holds, `first`'s before `second`'s. A line both hold in another order is one of them
// all the same: it comes once, where `first` has it.
Lines unionOf(const Lines &first, const Lines &second)
{
    const std::vector<qsizetype> matches = matchesOf(first, second);
    QHash<int, int> unmatchedFirst;
    std::vector<bool> inSecond(second.size(), false);
    for (size_t i = 0; i < first.size(); ++i) {
        if (matches[i] >= 0)
            inSecond[size_t(matches[i])] = true;
        else
            ++unmatchedFirst[first[i]];
    }
    const auto secondOnly = [&](qsizetype from, qsizetype to, Lines &into) {
        for (qsizetype j = from; j < to; ++j) {
            const int line = second[size_t(j)];
            if (inSecond[size_t(j)])
                continue;
            if (unmatchedFirst.value(line) > 0)
                --unmatchedFirst[line]; // `first` holds it elsewhere
            else
                into.push_back(line);
        }
    };
    Lines merged;
    merged.reserve(first.size() + second.size());
    qsizetype j = 0;
    for (size_t i = 0; i < first.size(); ++i) {
        if (matches[i] >= 0) {
            secondOnly(j, matches[i], merged);
            j = matches[i] + 1;
        }
        merged.push_back(first[i]);
    }
    secondOnly(j, qsizetype(second.size()), merged);
    return merged;
}

// What both sides inserted at one place, `first`'s before `second`'s. Where they share no line
// of text (blank lines aside) and either inserted whole paragraphs, the two are set apart as
// paragraphs, so that Markdown does not read their lines as one; otherwise their lines are
// joined once each, as `unionOf` does.
template<typename IsBlank>
Lines insertedByBoth(const Lines &first, const Lines &second, const IsBlank &isBlank)
{
    const auto hasBlank
        = [&](const Lines &lines) { return std::any_of(lines.cbegin(), lines.cend(), isBlank); };
    const QSet<int> inSecond(second.cbegin(), second.cend());
    const bool shareText = std::any_of(first.cbegin(), first.cend(), [&](int line) {
        return !isBlank(line) && inSecond.contains(line);
    });
    if (shareText || first.empty() || second.empty() || (!hasBlank(first) && !hasBlank(second)))
        return unionOf(first, second);
    Lines merged = first;
    const bool firstEndsBlank = isBlank(first.back());
    const bool secondStartsBlank = isBlank(second.front());
    auto from = second.cbegin();
    if (firstEndsBlank && secondStartsBlank)
        ++from; // one blank line between them is enough
    else if (!firstEndsBlank && !secondStartsBlank)
        merged.push_back(hasBlank(first) ? *std::find_if(first.cbegin(), first.cend(), isBlank)
                                         : *std::find_if(second.cbegin(), second.cend(), isBlank));
    merged.insert(merged.end(), from, second.cend());
    return merged;
}

int missingFrom(const Lines &other, const Lines &kept)
{
    QHash<int, int> held;
    for (const int line : kept)
        ++held[line];
    int missing = 0;
    for (const int line : other) {
        if (held.value(line) > 0)
            --held[line];
        else
            ++missing;
    }
    return missing;
}

// How many lines of `theirs` are not in `result` where this side did not remove them: every
// line they hold, written or kept (a line neither side deleted included), blank lines aside,
// unless `ours` dropped it from what it was made on (`before`: the base, and writes of ours the
// service may hold).
int theirsNotKept(const LineNumbers &numbers, const std::vector<const Lines *> &before,
                  const Lines &ours, const Lines &theirs, const Lines &result)
{
    const auto counted = [](const Lines &lines) {
        QHash<int, int> times;
        for (const int line : lines)
            ++times[line];
        return times;
    };
    const QHash<int, int> inTheirs = counted(theirs);
    const QHash<int, int> inOurs = counted(ours);
    const QHash<int, int> inResult = counted(result);
    std::vector<QHash<int, int>> inBefore;
    inBefore.reserve(before.size());
    for (const Lines *text : before)
        inBefore.push_back(counted(*text));
    int notKept = 0;
    for (auto it = inTheirs.cbegin(); it != inTheirs.cend(); ++it) {
        if (numbers.isBlank(it.key()))
            continue;
        const int missing = it.value() - inResult.value(it.key());
        if (missing <= 0)
            continue;
        int held = 0;
        for (const QHash<int, int> &times : inBefore)
            held = std::max(held, times.value(it.key()));
        const int removedByUs = std::max(0, held - inOurs.value(it.key()));
        notKept += std::max(0, missing - removedByUs);
    }
    return notKept;
}

// Lines by how often a text holds each.
QHash<int, int> timesOf(const Lines &lines)
{
    QHash<int, int> times;
    for (const int line : lines)
        ++times[line];
    return times;
}

// A line one side moved: taken away at its base line and put in at another place, as it was or
// edited (see `editOf`).
struct Moved
{
    qsizetype to = 0; // where that side put it, in its text
    bool asItWas = true;
};

// The lines `side` moved, by base line. A line the base and that side each hold once, which is
// not where it was (the line diff took it away at one place and put it in at another), moved as
// it was. A line taken away, and one put in at another place that is its edit, moved and was
// edited, where the pairs of such lines to compare are few. Lines held more than once are left to
// the line diff, which cannot tell which copy went where, and so are lines a change edits in
// place.
std::map<qsizetype, Moved> movedBy(LineNumbers &numbers, const Lines &base, const Lines &side,
                                   const std::vector<qsizetype> &matches,
                                   const std::vector<Hunk> &hunks, PairBudget &budget)
{
    std::map<qsizetype, Moved> moved;
    // The change each line is in, on either text; -1 for none, -2 for a line edited in place: a
    // line changed alone into lines one of which is its edit, and those of them that are its
    // edits (a line put in beside them, with words of its own, may be another line moved there).
    // A line changed alone into one line with no word of it may still have moved, where a line
    // put in elsewhere is its edit (that one line then put in its place is new).
    std::vector<qsizetype> baseIn(base.size(), -1);
    std::vector<qsizetype> sideIn(side.size(), -1);
    for (size_t k = 0; k < hunks.size(); ++k) {
        const Hunk &hunk = hunks[k];
        const std::vector<int> *was
            = hunk.to - hunk.from == 1 ? &numbers.contentWords(base[size_t(hunk.from)]) : nullptr;
        const auto isItsEdit = [&](qsizetype line) {
            return was && editOf(*was, numbers.contentWords(side[size_t(line)]));
        };
        bool inPlace = false;
        for (qsizetype line = hunk.sideFrom; was && !inPlace && line < hunk.sideTo; ++line)
            inPlace = isItsEdit(line);
        const qsizetype in = inPlace ? -2 : qsizetype(k);
        for (qsizetype line = hunk.from; line < hunk.to; ++line)
            baseIn[size_t(line)] = in;
        for (qsizetype line = hunk.sideFrom; line < hunk.sideTo; ++line)
            sideIn[size_t(line)] = inPlace && !isItsEdit(line) ? qsizetype(k) : in;
    }
    std::vector<qsizetype> removed;
    for (size_t p = 0; p < base.size(); ++p) {
        if (matches[p] < 0 && baseIn[p] >= 0 && !numbers.isBlank(base[p]))
            removed.push_back(qsizetype(p));
    }
    if (removed.empty())
        return moved;
    const QHash<int, int> inBase = timesOf(base);
    const QHash<int, int> inSide = timesOf(side);
    QHash<int, qsizetype> onceInSide;
    std::vector<qsizetype> inserted;
    for (size_t j = 0; j < side.size(); ++j) {
        if (sideIn[j] < 0 || numbers.isBlank(side[j]))
            continue;
        if (inSide.value(side[j]) == 1)
            onceInSide.insert(side[j], qsizetype(j));
        inserted.push_back(qsizetype(j));
    }
    std::vector<bool> taken(side.size(), false);
    std::vector<qsizetype> edited;
    for (const qsizetype p : removed) {
        const int line = base[size_t(p)];
        const auto once = onceInSide.constFind(line);
        if (once != onceInSide.cend() && inBase.value(line) == 1) {
            moved.emplace(p, Moved { *once, true });
            taken[size_t(*once)] = true;
        } else {
            edited.push_back(p);
        }
    }
    if (edited.empty() || inserted.empty()
        || !budget.take(qsizetype(edited.size() * inserted.size())))
        return moved;
    for (const qsizetype p : edited) {
        for (const qsizetype j : inserted) {
            // A line put in where it was taken away is that stretch rewritten, not a move.
            if (taken[size_t(j)] || sideIn[size_t(j)] == baseIn[size_t(p)]
                || !editOf(numbers.contentWords(base[size_t(p)]),
                           numbers.contentWords(side[size_t(j)])))
                continue;
            moved.emplace(p, Moved { j, false });
            taken[size_t(j)] = true;
            break;
        }
    }
    return moved;
}

// A side's changes with the lines it moved taken out of the stretches they were changed in (a
// line moved and edited is found only once the changes are known): a moved base line at either
// end of a stretch is a removal of its own, a moved line of the side at either end a line put in
// of its own, and what is left the stretch's change. Where a moved line is inside a stretch, the
// stretch's lines are removed one by one and the side's put in after them, as when the changes
// were made (see `addHunks`).
void splitAtMoves(std::vector<Hunk> &hunks, const std::map<qsizetype, Moved> &moved,
                  qsizetype sideLines)
{
    if (moved.empty())
        return;
    std::vector<bool> putIn(size_t(sideLines), false);
    for (const auto &[from, move] : moved)
        putIn[size_t(move.to)] = true;
    const auto away = [&](qsizetype line) { return moved.count(line) > 0; };
    std::vector<Hunk> split;
    split.reserve(hunks.size());
    for (Hunk hunk : hunks) {
        const auto removal = [&](qsizetype line, qsizetype at) {
            split.push_back({ line, line + 1, at, at, hunk.local });
        };
        const auto insertion = [&](qsizetype at, qsizetype line) {
            split.push_back({ at, at, line, line + 1, hunk.local });
        };
        while (hunk.from < hunk.to && away(hunk.from)) {
            removal(hunk.from, hunk.sideFrom);
            ++hunk.from;
        }
        std::vector<Hunk> after;
        while (hunk.from < hunk.to && away(hunk.to - 1)) {
            after.push_back({ hunk.to - 1, hunk.to, hunk.sideTo, hunk.sideTo, hunk.local });
            --hunk.to;
        }
        while (hunk.sideFrom < hunk.sideTo && putIn[size_t(hunk.sideFrom)]) {
            insertion(hunk.from, hunk.sideFrom);
            ++hunk.sideFrom;
        }
        while (hunk.sideFrom < hunk.sideTo && putIn[size_t(hunk.sideTo - 1)]) {
            after.push_back({ hunk.to, hunk.to, hunk.sideTo - 1, hunk.sideTo, hunk.local });
            --hunk.sideTo;
        }
        bool inside = false;
        for (qsizetype line = hunk.from; !inside && line < hunk.to; ++line)
            inside = away(line);
        for (qsizetype line = hunk.sideFrom; !inside && line < hunk.sideTo; ++line)
            inside = putIn[size_t(line)];
        if (inside || hunk.sideFrom == hunk.sideTo) {
            for (qsizetype line = hunk.from; line < hunk.to; ++line)
                removal(line, hunk.sideFrom);
            if (hunk.sideFrom < hunk.sideTo)
                split.push_back({ hunk.to, hunk.to, hunk.sideFrom, hunk.sideTo, hunk.local });
        } else if (hunk.from < hunk.to || hunk.sideFrom < hunk.sideTo) {
            split.push_back(hunk);
        }
        split.insert(split.end(), after.rbegin(), after.rend());
    }
    hunks = std::move(split);
}

// Whether a line of the base has a version among `lines` (lines a side changed or put in): the
// line grown, cut short or alike, as `editOf` has it. A line a side joined with another or moved
// and edited is there, not deleted.
bool heldIn(LineNumbers &numbers, int was, const Lines &lines)
{
    return std::any_of(lines.cbegin(), lines.cend(), [&](int line) {
        return editOf(numbers.contentWords(was), numbers.contentWords(line));
    });
}

// The lines of a side that are in its changes: lines it edited, rewrote or put in.
Lines changedLinesOf(const Lines &side, const std::vector<Hunk> &hunks)
{
    Lines changed;
    for (const Hunk &hunk : hunks)
        changed.insert(changed.end(), side.begin() + hunk.sideFrom, side.begin() + hunk.sideTo);
    return changed;
}

// Both sides' texts and their changes to the base, as the merge lays them side by side.
struct Sides
{
    Lines local;
    Lines remote;
    std::vector<Hunk> localHunks;
    std::vector<Hunk> remoteHunks;
};

// A side's lines [at, at + remove) replaced by `insert`.
struct Splice
{
    qsizetype at = 0;
    qsizetype remove = 0;
    Lines insert;
};

// Splices a side's text, its changes following their lines: a change holding a spliced line
// holds what replaced it, and one that is left with no line of its own and no base line goes.
// Splices never overlap, and each lies within one change or replaces a dropped one whole; changes
// come in the order of their lines. One pass over both, whatever the number of moves.
void splice(Lines &lines, std::vector<Hunk> &hunks, std::vector<Splice> splices,
            const QSet<size_t> &dropped)
{
    if (splices.empty())
        return;
    std::sort(splices.begin(), splices.end(),
              [](const Splice &x, const Splice &y) { return x.at < y.at; });
    Lines spliced;
    spliced.reserve(lines.size());
    qsizetype at = 0;
    std::vector<qsizetype> ends; // of each splice, rising
    std::vector<qsizetype> grown { 0 }; // lines added by the splices before each
    for (const Splice &cut : splices) {
        spliced.insert(spliced.end(), lines.begin() + at, lines.begin() + cut.at);
        spliced.insert(spliced.end(), cut.insert.cbegin(), cut.insert.cend());
        at = cut.at + cut.remove;
        ends.push_back(at);
        grown.push_back(grown.back() + qsizetype(cut.insert.size()) - cut.remove);
    }
    spliced.insert(spliced.end(), lines.begin() + at, lines.end());
    lines = std::move(spliced);

    std::vector<Hunk> kept;
    kept.reserve(hunks.size());
    for (size_t k = 0; k < hunks.size(); ++k) {
        if (dropped.contains(k))
            continue;
        Hunk hunk = hunks[k];
        // The splices that end where it starts or before move it; those that start before its
        // end (and end after its start) are inside it.
        const size_t before
            = size_t(std::upper_bound(ends.cbegin(), ends.cend(), hunk.sideFrom) - ends.cbegin());
        const size_t inside = size_t(
            std::lower_bound(splices.cbegin() + qsizetype(before), splices.cend(), hunk.sideTo,
                             [](const Splice &cut, qsizetype to) { return cut.at < to; })
            - splices.cbegin());
        hunk.sideFrom += grown[before];
        hunk.sideTo += grown[inside];
        if (hunk.sideFrom < hunk.sideTo) {
            kept.push_back(hunk);
            continue;
        }
        // Removals go line by line, as everywhere (see `addHunks`).
        for (qsizetype line = hunk.from; line < hunk.to; ++line)
            kept.push_back({ line, line + 1, hunk.sideFrom, hunk.sideFrom, hunk.local });
    }
    hunks = std::move(kept);
}

// The lines both sides moved, by base line (see `movedBy`).
struct Moves
{
    std::map<qsizetype, Moved> local;
    std::map<qsizetype, Moved> remote;
};

// The two sides with their moves followed, and what of that the user is to hear.
struct Followed
{
    Sides sides;
    int overlaps = 0; // lines both changed, where the local side's change holds
    int back = 0; // lines they deleted that are back, as we moved and edited them
    // Lines we edited that went where they moved them, by base line: their lines there.
    std::vector<std::pair<qsizetype, Lines>> carried;
};

// The two sides with the moves followed: a line one side moved as it was and the other edited
// goes where it went, as the other side made it; one the other side deleted is gone there too;
// one both moved goes where the local side put it. Where a side moved and edited a line the
// other side changed as well, or they moved one we rewrote with its neighbours, both changed it:
// the local side's version holds, as wherever both changed the same lines. Their moves of
// `notFollowed` (base lines) are not followed: our change of that line holds where it is. A move
// whose lines another move took already is left to the line diff.
Followed following(LineNumbers &numbers, PairBudget &budget, const Sides &plain, const Lines &base,
                   const Moves &moves, const QSet<qsizetype> &notFollowed)
{
    Followed made;
    const Lines theirChanges = changedLinesOf(plain.remote, plain.remoteHunks);
    std::vector<Splice> splices[2]; // local, remote
    QSet<size_t> dropped[2];
    std::vector<bool> taken[2] = { std::vector<bool>(plain.local.size(), false),
                                   std::vector<bool>(plain.remote.size(), false) };
    const auto free = [&](int side, qsizetype at, qsizetype count) {
        return std::none_of(taken[side].cbegin() + at, taken[side].cbegin() + at + count,
                            [](bool line) { return line; });
    };
    const auto cut = [&](int side, qsizetype at, qsizetype count, Lines insert) {
        splices[side].push_back({ at, count, std::move(insert) });
        std::fill(taken[side].begin() + at, taken[side].begin() + at + count, true);
    };
    // The change of each base line, on either side.
    std::vector<qsizetype> changedBy[2]
        = { std::vector<qsizetype>(base.size(), -1), std::vector<qsizetype>(base.size(), -1) };
    for (int side = 0; side < 2; ++side) {
        const std::vector<Hunk> &hunks = side == 0 ? plain.localHunks : plain.remoteHunks;
        for (size_t k = 0; k < hunks.size(); ++k) {
            for (qsizetype line = hunks[k].from; line < hunks[k].to; ++line)
                changedBy[side][size_t(line)] = qsizetype(k);
        }
    }
    const auto neighbours = [](const Lines &lines, qsizetype at) {
        return std::pair { at > 0 ? lines[size_t(at - 1)] : -1,
                           at + 1 < qsizetype(lines.size()) ? lines[size_t(at + 1)] : -1 };
    };

    // Both moved it: ours holds where we put it, with their edit where we moved it as it was.
    for (const auto &[from, ours] : moves.local) {
        const auto theirs = moves.remote.find(from);
        if (theirs == moves.remote.cend() || !free(1, theirs->second.to, 1) || !free(0, ours.to, 1))
            continue;
        if (ours.asItWas && !theirs->second.asItWas)
            cut(0, ours.to, 1, { plain.remote[size_t(theirs->second.to)] });
        cut(1, theirs->second.to, 1, {});
        if ((!ours.asItWas && !theirs->second.asItWas)
            || neighbours(plain.local, ours.to) != neighbours(plain.remote, theirs->second.to))
            ++made.overlaps;
    }
    for (int mover = 0; mover < 2; ++mover) {
        const bool local = mover == 0;
        const int other = 1 - mover;
        const std::vector<Hunk> &otherHunks = local ? plain.remoteHunks : plain.localHunks;
        const Lines &otherLines = local ? plain.remote : plain.local;
        for (const auto &[from, move] : local ? moves.local : moves.remote) {
            const qsizetype change = changedBy[other][size_t(from)];
            if (change < 0 || (local ? moves.remote : moves.local).count(from) > 0
                || !free(mover, move.to, 1))
                continue; // kept where it was there, or moved there too (above)
            const Hunk &hunk = otherHunks[size_t(change)];
            const bool editedInPlace = hunk.sideFrom < hunk.sideTo && hunk.to - hunk.from == 1;
            // Removed, or rewritten with its neighbours into lines none of which is its edit.
            bool deleted = hunk.sideFrom == hunk.sideTo;
            if (!deleted && !editedInPlace && budget.take(hunk.sideTo - hunk.sideFrom)) {
                deleted = !heldIn(numbers, base[size_t(from)],
                                  slice(otherLines, hunk.sideFrom, hunk.sideTo));
            }
            if (local) {
                if (deleted && move.asItWas) {
                    cut(0, move.to, 1, {});
                } else if (deleted) {
                    // Ours holds over their deletion: a line they deleted is back, unless a line
                    // of theirs holds it elsewhere (they joined it with another, say).
                    ++made.overlaps;
                    if (!budget.take(qsizetype(theirChanges.size()))
                        || !heldIn(numbers, base[size_t(from)], theirChanges))
                        ++made.back;
                } else if (editedInPlace && move.asItWas
                           && free(1, hunk.sideFrom, hunk.sideTo - hunk.sideFrom)) {
                    cut(0, move.to, 1, slice(otherLines, hunk.sideFrom, hunk.sideTo));
                    cut(1, hunk.sideFrom, hunk.sideTo - hunk.sideFrom, { base[size_t(from)] });
                    dropped[1].insert(size_t(change));
                }
                // Otherwise both changed it where it was, and ours holds there.
                continue;
            }
            if (editedInPlace && move.asItWas && !notFollowed.contains(from)
                && free(0, hunk.sideFrom, hunk.sideTo - hunk.sideFrom)) {
                Lines ours = slice(otherLines, hunk.sideFrom, hunk.sideTo);
                made.carried.emplace_back(from, ours);
                cut(1, move.to, 1, std::move(ours));
                cut(0, hunk.sideFrom, hunk.sideTo - hunk.sideFrom, { base[size_t(from)] });
                dropped[0].insert(size_t(change));
                continue;
            }
            // Deleted here, or changed here while they moved it: ours holds. Where we deleted
            // it and they only moved it, both did away with it there.
            cut(1, move.to, 1, {});
            if (deleted && !move.asItWas)
                ++made.overlaps;
        }
    }
    made.sides = plain;
    splice(made.sides.local, made.sides.localHunks, std::move(splices[0]), dropped[0]);
    splice(made.sides.remote, made.sides.remoteHunks, std::move(splices[1]), dropped[1]);
    return made;
}

// What the regions of a merge made: the lines, the regions both sides changed, and the lines they
// deleted there that are back.
struct Merged
{
    Lines lines;
    int overlaps = 0;
    int removalsUndone = 0;
};

// The diff3 of the two sides' changes, region by region (see `TextMerge`). `movedThere` are base
// lines the remote side moved elsewhere: none of them is a line they deleted.
Merged mergeSides(LineNumbers &numbers, const Lines &base, const Sides &sides, PairBudget &budget,
                  const QSet<qsizetype> &movedThere)
{
    std::vector<Hunk> hunks = sides.localHunks;
    hunks.insert(hunks.end(), sides.remoteHunks.cbegin(), sides.remoteHunks.cend());
    // By place in the base; an insertion before a line comes before a change of that line.
    std::stable_sort(hunks.begin(), hunks.end(), [](const Hunk &x, const Hunk &y) {
        if (x.from != y.from)
            return x.from < y.from;
        return x.inserts() && !y.inserts();
    });

    Merged result;
    Lines &merged = result.lines;
    merged.reserve(std::max(sides.local.size(), sides.remote.size()));
    const auto append
        = [&](const Lines &lines) { merged.insert(merged.end(), lines.begin(), lines.end()); };
    qsizetype done = 0; // base lines up to here are in `merged`
    // Regions: the hunks that share base lines, where one side's insertion inside the other
    // side's changed lines counts as shared, and so do two insertions at one place. Hunks that
    // only touch each other (a changed line and its changed neighbour) are apart.
    struct Region
    {
        size_t at = 0;
        size_t end = 0;
        qsizetype from = 0;
        qsizetype to = 0;
        bool onlyInsertions = false;
    };
    std::vector<Region> regions;
    for (size_t at = 0; at < hunks.size();) {
        Region region { at, at + 1, hunks[at].from, hunks[at].to, hunks[at].inserts() };
        while (region.end < hunks.size()) {
            const Hunk &next = hunks[region.end];
            const bool shares = next.inserts() ? (next.from > region.from && next.from < region.to)
                    || (region.onlyInsertions && next.from == region.from)
                                               : next.from < region.to;
            if (!shares)
                break;
            region.to = std::max(region.to, next.to);
            region.onlyInsertions = region.onlyInsertions && next.inserts();
            ++region.end;
        }
        regions.push_back(region);
        at = region.end;
    }

    // Each side's lines for a region: its hunks there, and the base lines it kept between.
    const auto chunkOf = [&](const Region &region, bool local, bool &changed) {
        const Lines &side = local ? sides.local : sides.remote;
        qsizetype first = -1;
        qsizetype last = -1;
        for (size_t k = region.at; k < region.end; ++k) {
            if (hunks[k].local != local)
                continue;
            if (first < 0)
                first = hunks[k].sideFrom - (hunks[k].from - region.from);
            last = hunks[k].sideTo + (region.to - hunks[k].to);
        }
        changed = first >= 0;
        return changed ? slice(side, first, last) : slice(base, region.from, region.to);
    };
    // Where both changed the same lines and the local ones stay, a blank line the other side
    // removed beside them goes with them: it parts them from the next paragraph, which would
    // otherwise run into them.
    const auto keepsLocalText = [&](const Region &region) {
        bool localChanged = false;
        bool remoteChanged = false;
        const Lines localChunk = chunkOf(region, true, localChanged);
        const Lines remoteChunk = chunkOf(region, false, remoteChanged);
        return localChanged && remoteChanged && localChunk != remoteChunk && !region.onlyInsertions
            && std::any_of(localChunk.cbegin(), localChunk.cend(),
                           [&](int line) { return !numbers.isBlank(line); });
    };
    const auto isTheirBlankRemoval = [&](const Region &region) {
        const Hunk &hunk = hunks[region.at];
        return region.end - region.at == 1 && !hunk.local && !hunk.inserts()
            && hunk.sideFrom == hunk.sideTo && hunk.to - hunk.from == 1
            && numbers.isBlank(base[size_t(hunk.from)]);
    };
    std::vector<Region> joined;
    joined.reserve(regions.size());
    for (size_t i = 0; i < regions.size(); ++i) {
        Region region = regions[i];
        if (keepsLocalText(region)) {
            if (!joined.empty() && joined.back().to == region.from
                && isTheirBlankRemoval(joined.back())) {
                region.at = joined.back().at;
                region.from = joined.back().from;
                joined.pop_back();
            }
            if (i + 1 < regions.size() && regions[i + 1].from == region.to
                && isTheirBlankRemoval(regions[i + 1])) {
                region.end = regions[i + 1].end;
                region.to = regions[i + 1].to;
                ++i;
            }
        }
        joined.push_back(region);
    }

    // The lines they deleted in a region both changed whose line is back with ours: base lines of
    // their changes there that nothing of theirs keeps, as it was or edited (a line of theirs
    // that is a piece of it, or holds half its words, there or elsewhere), while ours holds it as
    // it was, a piece of it or its edit (grown, say, or joined with another). Each line of ours
    // stands for one. Where it is in doubt whether they deleted a line,
    // they did not: the count never claims more than the texts show.
    const Lines theirChanges = changedLinesOf(sides.remote, sides.remoteHunks);
    const auto linesBack = [&](const Region &region, const Lines &ours) {
        Lines deleted;
        for (size_t k = region.at; k < region.end; ++k) {
            const Hunk &hunk = hunks[k];
            // One line for one is that line edited, as the merge takes it everywhere: a line
            // changed in steps may keep no word of what it was.
            if (hunk.local || hunk.inserts()
                || (hunk.to - hunk.from == 1 && hunk.sideTo - hunk.sideFrom == 1))
                continue;
            const bool compare = budget.take((hunk.to - hunk.from) * (hunk.sideTo - hunk.sideFrom));
            for (qsizetype line = hunk.from; line < hunk.to; ++line) {
                const int was = base[size_t(line)];
                if (numbers.isBlank(was) || movedThere.contains(line))
                    continue;
                bool kept = false;
                for (qsizetype j = hunk.sideFrom; !kept && j < hunk.sideTo; ++j) {
                    const int theirs = sides.remote[size_t(j)];
                    kept = theirs == was
                        || (compare
                            && (pieceOf(numbers.words(was), numbers.words(theirs))
                                || pieceOf(numbers.words(theirs), numbers.words(was))));
                }
                // A version of it among their lines elsewhere: they moved or joined it.
                if (!kept && compare && budget.take(qsizetype(theirChanges.size())))
                    kept = heldIn(numbers, was, theirChanges);
                if (!kept)
                    deleted.push_back(was);
            }
        }
        if (deleted.empty())
            return 0;
        // As it was first, so that a line kept whole is not taken for a piece of another.
        QHash<int, int> unused;
        for (const int line : ours)
            ++unused[line];
        int back = 0;
        Lines edited;
        for (const int was : deleted) {
            if (unused.value(was) > 0) {
                --unused[was];
                ++back;
            } else {
                edited.push_back(was);
            }
        }
        if (edited.empty() || !budget.take(qsizetype(edited.size() * ours.size())))
            return back;
        std::vector<bool> taken(ours.size(), false);
        QHash<int, int> wholeLeft = unused;
        for (size_t j = 0; j < ours.size(); ++j) {
            // Lines of ours that stood for a line as it was stand for no piece.
            const int line = ours[j];
            if (wholeLeft.value(line) > 0)
                --wholeLeft[line];
            else
                taken[j] = true;
        }
        for (const int was : edited) {
            for (size_t j = 0; j < ours.size(); ++j) {
                if (!taken[j]
                    && (pieceOf(numbers.words(was), numbers.words(ours[j]))
                        || editOf(numbers.contentWords(was), numbers.contentWords(ours[j])))) {
                    taken[j] = true;
                    ++back;
                    break;
                }
            }
        }
        return back;
    };

    // Where we only took lines away, each of which they did away with too (removed it, or
    // rewrote it with others into lines that hold it neither whole nor in part: we moved a line
    // out of a stretch they rewrote, say), their lines are ours as well: nothing of ours is lost
    // with them.
    const auto onlyTookAwayWhatTheyDid = [&](const Region &region) {
        std::vector<qsizetype> removed;
        for (size_t k = region.at; k < region.end; ++k) {
            const Hunk &hunk = hunks[k];
            if (!hunk.local)
                continue;
            if (hunk.sideFrom != hunk.sideTo)
                return false;
            for (qsizetype line = hunk.from; line < hunk.to; ++line)
                removed.push_back(line);
        }
        if (removed.empty())
            return false;
        for (const qsizetype line : removed) {
            const auto theirs
                = std::find_if(hunks.cbegin() + qsizetype(region.at),
                               hunks.cbegin() + qsizetype(region.end), [&](const Hunk &hunk) {
                                   return !hunk.local && hunk.from <= line && line < hunk.to;
                               });
            if (theirs == hunks.cbegin() + qsizetype(region.end))
                return false; // they kept it
            if (theirs->sideFrom == theirs->sideTo)
                continue; // they removed it
            // One line for one, or for its pieces, is that line edited.
            if (theirs->to - theirs->from == 1 || !budget.take(theirs->sideTo - theirs->sideFrom))
                return false;
            const int was = base[size_t(line)];
            for (qsizetype j = theirs->sideFrom; j < theirs->sideTo; ++j) {
                const int now = sides.remote[size_t(j)];
                if (now == was || pieceOf(numbers.words(was), numbers.words(now))
                    || pieceOf(numbers.words(now), numbers.words(was)))
                    return false;
            }
        }
        return true;
    };

    for (const Region &region : joined) {
        append(slice(base, done, region.from));
        bool localChanged = false;
        bool remoteChanged = false;
        const Lines localChunk = chunkOf(region, true, localChanged);
        const Lines remoteChunk = chunkOf(region, false, remoteChanged);
        if (!remoteChanged || localChunk == remoteChunk) {
            append(localChunk);
        } else if (!localChanged) {
            append(remoteChunk);
        } else if (!region.onlyInsertions && onlyTookAwayWhatTheyDid(region)) {
            append(remoteChunk);
        } else if (region.onlyInsertions) {
            append(insertedByBoth(remoteChunk, localChunk,
                                  [&](int line) { return numbers.isBlank(line); }));
        } else {
            ++result.overlaps;
            result.removalsUndone += linesBack(region, localChunk);
            append(localChunk);
        }
        done = region.to;
    }
    append(slice(base, done, qsizetype(base.size())));
    return result;
}

// Base lines the result holds in two versions, one of each side's: a line they took away from
// where it was and changed (edited, grown, cut short, joined with another, and moved or not), whose
// version of theirs is there beside ours (the line as it was, where ours kept it, or our edit of
// it), as where one side moved or split a line while the other changed it. The user is to look at
// them: what a toast may call "lines to check". Each line of the result stands for one base line.
int twoVersionsOf(LineNumbers &numbers, const Lines &base, const Lines &local, const Lines &remote,
                  const Lines &merged, PairBudget &budget)
{
    const QHash<int, int> inBase = timesOf(base);
    const QHash<int, int> inLocal = timesOf(local);
    const QHash<int, int> inRemote = timesOf(remote);
    const QHash<int, int> inMerged = timesOf(merged);
    Lines ours; // lines of the result only we made
    Lines theirs; // lines of the result only they made
    Lines both; // lines of the result both made
    for (auto it = inMerged.cbegin(); it != inMerged.cend(); ++it) {
        const int line = it.key();
        if (numbers.isBlank(line) || inBase.contains(line))
            continue;
        if (!inRemote.contains(line))
            ours.push_back(line);
        else if (!inLocal.contains(line))
            theirs.push_back(line);
        else
            both.push_back(line);
    }
    if (theirs.empty() && (ours.empty() || both.empty()))
        return 0;
    Lines changed; // base lines they took away, each once
    for (auto it = inBase.cbegin(); it != inBase.cend(); ++it) {
        if (!numbers.isBlank(it.key()) && inRemote.value(it.key()) < it.value())
            changed.push_back(it.key());
    }
    std::sort(changed.begin(), changed.end());
    if (changed.empty()
        || !budget.take(qsizetype(changed.size() * (ours.size() + theirs.size() + both.size()))))
        return 0;
    std::vector<bool> oursTaken(ours.size(), false);
    std::vector<bool> theirsTaken(theirs.size(), false);
    const auto versionIn = [&](int was, const Lines &lines, const std::vector<bool> &taken) {
        for (size_t k = 0; k < lines.size(); ++k) {
            if (!taken[k] && editOf(numbers.contentWords(was), numbers.contentWords(lines[k])))
                return qsizetype(k);
        }
        return qsizetype(-1);
    };
    int two = 0;
    QSet<int> counted;
    for (const int was : changed) {
        // A copy they took away is there as it was.
        const bool asItWas = inMerged.value(was) > inRemote.value(was);
        const qsizetype mine = asItWas || inLocal.value(was) >= inBase.value(was)
            ? -1
            : versionIn(was, ours, oursTaken);
        if (!asItWas && mine < 0)
            continue;
        const qsizetype other = versionIn(was, theirs, theirsTaken);
        if (other < 0)
            continue;
        if (mine >= 0)
            oursTaken[size_t(mine)] = true;
        theirsTaken[size_t(other)] = true;
        counted.insert(was);
        ++two;
    }

    // A line both sides changed into one same line, where one of them put a piece of it elsewhere
    // too that the other cut away (split it and moved a piece, while the other cut the line
    // short): the piece is there beside their common version, with words the other side did
    // away with. No change of one line meets another there, so nothing else tells of it.
    if (both.empty())
        return two;
    const auto wordsOf = [&](const Lines &text) {
        QSet<int> words;
        for (const int line : text) {
            for (const int word : numbers.contentWords(line))
                words.insert(word);
        }
        return words;
    };
    std::optional<QSet<int>> localWords;
    std::optional<QSet<int>> remoteWords;
    const auto pieceCutAway
        = [&](int was, const Lines &pieces, std::vector<bool> &taken, const QSet<int> &otherWords) {
              const std::vector<int> &whole = numbers.contentWords(was);
              for (size_t k = 0; k < pieces.size(); ++k) {
                  const std::vector<int> &words = numbers.contentWords(pieces[k]);
                  if (taken[k] || !pieceOf(whole, words))
                      continue;
                  const bool cut = std::any_of(words.cbegin(), words.cend(), [&](int word) {
                      return std::binary_search(whole.cbegin(), whole.cend(), word)
                          && !otherWords.contains(word);
                  });
                  if (cut) {
                      taken[k] = true;
                      return true;
                  }
              }
              return false;
          };
    for (const int was : changed) {
        if (counted.contains(was) || inLocal.value(was) >= inBase.value(was))
            continue;
        const std::vector<int> &whole = numbers.contentWords(was);
        const bool common = std::any_of(both.cbegin(), both.cend(), [&](int line) {
            return pieceOf(whole, numbers.contentWords(line));
        });
        if (!common)
            continue;
        if (!localWords)
            localWords = wordsOf(local);
        if (!remoteWords)
            remoteWords = wordsOf(remote);
        if (pieceCutAway(was, ours, oursTaken, *remoteWords)
            || pieceCutAway(was, theirs, theirsTaken, *localWords))
            ++two;
    }
    return two;
}

// Copies of a line the result holds beyond what either side holds of it (each side added the
// same line, at places of their own): which of them to keep is the user's to say, so each copy
// over is a line to check. Lines without a word that says something (a blank, a bare bullet) are
// left out.
int extraCopiesOf(LineNumbers &numbers, const Lines &local, const Lines &remote,
                  const Lines &merged)
{
    const QHash<int, int> inLocal = timesOf(local);
    const QHash<int, int> inRemote = timesOf(remote);
    int extra = 0;
    const QHash<int, int> inMerged = timesOf(merged);
    for (auto it = inMerged.cbegin(); it != inMerged.cend(); ++it) {
        const int most = std::max(inLocal.value(it.key()), inRemote.value(it.key()));
        if (it.value() > most && !numbers.contentWords(it.key()).empty())
            extra += it.value() - most;
    }
    return extra;
}

} // namespace

TextMerge TextMerge::of(const QString &base, const QString &local, const QString &remote)
{
    TextMerge result;
    if (local == remote || remote == base) {
        result.text = local;
        return result;
    }
    if (local == base) {
        result.text = remote;
        return result;
    }

    LineNumbers numbers;
    const NumberedText b = numbers.number(base);
    const NumberedText l = numbers.number(local);
    const NumberedText r = numbers.number(remote);
    PairBudget budget;
    const std::vector<qsizetype> localMatches = matchesOf(b.lines, l.lines);
    const std::vector<qsizetype> remoteMatches = matchesOf(b.lines, r.lines);
    Sides plain { l.lines, r.lines, {}, {} };
    addHunks(localMatches, b.lines, l.lines, numbers, budget, true, plain.localHunks);
    addHunks(remoteMatches, b.lines, r.lines, numbers, budget, false, plain.remoteHunks);

    // A line diff sees a moved line as taken away at one place and put in at another: on its
    // own, it would keep the other side's edit of that line where it was, beside the line moved,
    // and bring a line the other side deleted back. Moves are followed instead (see
    // `following`).
    const Moves moves { movedBy(numbers, b.lines, l.lines, localMatches, plain.localHunks, budget),
                        movedBy(numbers, b.lines, r.lines, remoteMatches, plain.remoteHunks,
                                budget) };
    splitAtMoves(plain.localHunks, moves.local, qsizetype(l.lines.size()));
    splitAtMoves(plain.remoteHunks, moves.remote, qsizetype(r.lines.size()));
    QSet<qsizetype> movedThere; // none of them is a line they deleted
    for (const auto &[from, move] : moves.remote)
        movedThere.insert(from);
    QSet<qsizetype> notFollowed;
    Merged merged;
    for (bool checked = false;; checked = true) {
        if (moves.local.empty() && moves.remote.empty()) {
            merged = mergeSides(numbers, b.lines, plain, budget, movedThere);
            break;
        }
        const Followed followed = following(numbers, budget, plain, b.lines, moves, notFollowed);
        merged = mergeSides(numbers, b.lines, followed.sides, budget, movedThere);
        merged.overlaps += followed.overlaps;
        merged.removalsUndone += followed.back;
        if (checked)
            break;
        // Our edit of a line they moved went where they put it; where that place met a change of
        // ours, which the merge keeps there, the edit went with their lines: such a move is not
        // followed, and our edit stays where it was.
        const QHash<int, int> inMerged = timesOf(merged.lines);
        for (const auto &[from, ours] : followed.carried) {
            if (std::any_of(ours.cbegin(), ours.cend(),
                            [&](int line) { return !inMerged.contains(line); }))
                notFollowed.insert(from);
        }
        if (notFollowed.isEmpty())
            break;
    }

    result.text = numbers.join(merged.lines, l.crlf != b.crlf ? l.crlf : r.crlf);
    result.overlaps = merged.overlaps;
    result.removalsUndone = merged.removalsUndone;
    result.linesLost = theirsNotKept(numbers, { &b.lines }, l.lines, r.lines, merged.lines);
    result.twoVersions = twoVersionsOf(numbers, b.lines, l.lines, r.lines, merged.lines, budget)
        + extraCopiesOf(numbers, l.lines, r.lines, merged.lines);
    return result;
}

void TextMerge::Work::add(const QString &text, qsizetype times)
{
    lines += times * (text.count(u'\n') + 1);
    characters += times * text.size();
}

namespace {

// A text's lines, without their endings.
QList<QStringView> viewsOf(const QString &text)
{
    QList<QStringView> lines = QStringView(text).split(u'\n');
    for (QStringView &line : lines) {
        if (line.endsWith(u'\r'))
            line.chop(1);
    }
    return lines;
}

// The words of each line, parted as `LineNumbers::words` parts them.
std::vector<int> wordsByLine(const QList<QStringView> &lines)
{
    std::vector<int> words;
    words.reserve(size_t(lines.size()));
    for (const QStringView line : lines) {
        int count = 0;
        bool inWord = false;
        for (const QChar c : line) {
            if (c == u' ') {
                inWord = false;
            } else if (!inWord) {
                inWord = true;
                ++count;
            }
        }
        words.push_back(count);
    }
    return words;
}

// The most words `pairs` comparisons may walk on the side of these lines, where a line takes part
// in at most `most` of them: the wordiest lines, each as often as it may.
qsizetype wordsWalked(std::vector<int> words, qsizetype pairs, qsizetype most)
{
    if (pairs <= 0 || most <= 0 || words.empty())
        return 0;
    const auto lines
        = size_t(std::min<qsizetype>((pairs + most - 1) / most, qsizetype(words.size())));
    std::partial_sort(words.begin(), words.begin() + qsizetype(lines), words.end(),
                      std::greater<>());
    qsizetype walked = 0;
    for (size_t k = 0; k < lines && pairs > 0; ++k) {
        const qsizetype times = std::min(most, pairs);
        walked += times * words[k];
        pairs -= times;
    }
    return walked;
}

// What `matchesOf` will spend on two texts, and how many of their lines it is sure to find in
// common. Its search costs the lines of both times the lines of the shorter it must take out; the
// lines each holds once and both keep in one order are common lines it cannot take out, so the
// rest of the shorter one bounds those.
struct SearchCost
{
    qsizetype work = 0;
    qsizetype common = 0;
};

SearchCost searchCostOf(const QList<QStringView> &a, const QList<QStringView> &b)
{
    SearchCost cost;
    const qsizetype na = a.size();
    const qsizetype nb = b.size();
    qsizetype head = 0;
    while (head < na && head < nb && a[head] == b[head])
        ++head;
    qsizetype tail = 0;
    while (tail < na - head && tail < nb - head && a[na - 1 - tail] == b[nb - 1 - tail])
        ++tail;
    cost.common = head + tail;
    if (head + tail >= na || head + tail >= nb)
        return cost;
    QHash<QStringView, int> numbers;
    const auto number = [&](const QList<QStringView> &lines, qsizetype from, qsizetype to) {
        Lines numbered;
        numbered.reserve(size_t(to - from));
        for (qsizetype i = from; i < to; ++i) {
            auto it = numbers.find(lines[i]);
            if (it == numbers.end())
                it = numbers.insert(lines[i], int(numbers.size()));
            numbered.push_back(*it);
        }
        return numbered;
    };
    const Lines middleA = number(a, head, na - tail);
    const Lines middleB = number(b, head, nb - tail);
    const QSet<int> inA(middleA.cbegin(), middleA.cend());
    const QSet<int> inB(middleB.cbegin(), middleB.cend());
    Lines shortA;
    Lines shortB;
    std::copy_if(middleA.cbegin(), middleA.cend(), std::back_inserter(shortA),
                 [&](int line) { return inB.contains(line); });
    std::copy_if(middleB.cbegin(), middleB.cend(), std::back_inserter(shortB),
                 [&](int line) { return inA.contains(line); });
    if (shortA.empty() || shortB.empty())
        return cost;
    const auto searched = [](const Lines &x, const Lines &y, const auto &anchors) {
        const qsizetype left = qsizetype(std::min(x.size(), y.size())) - qsizetype(anchors.size());
        return qsizetype(x.size() + y.size()) * std::max<qsizetype>(left, 1);
    };
    const auto anchors = anchorsOf(shortA, shortB);
    cost.common += qsizetype(anchors.size());
    if (searchWork(shortA.size(), shortB.size()) <= kMostSearchWork) {
        cost.work = searched(shortA, shortB, anchors);
        return cost;
    }
    // Taken apart at those lines: each stretch between them searched while the work allows, as a
    // whole search is, and what is left compared line for line.
    size_t aFrom = 0;
    size_t bFrom = 0;
    const auto stretch = [&](size_t aTo, size_t bTo) {
        const Lines partA = slice(shortA, qsizetype(aFrom), qsizetype(aTo));
        const Lines partB = slice(shortB, qsizetype(bFrom), qsizetype(bTo));
        if (!partA.empty() && !partB.empty()) {
            const auto inside = anchorsOf(partA, partB);
            cost.work += searched(partA, partB, inside);
            cost.common += qsizetype(inside.size());
        }
    };
    for (const auto &[atA, atB] : anchors) {
        stretch(atA, atB);
        aFrom = atA + 1;
        bFrom = atB + 1;
    }
    stretch(shortA.size(), shortB.size());
    cost.work = std::min(cost.work, kMostSearchWork) + qsizetype(shortA.size() + shortB.size());
    return cost;
}

} // namespace

void TextMerge::Work::addSearch(const QString &a, const QString &b)
{
    searchWork += searchCostOf(viewsOf(a), viewsOf(b)).work;
}

void TextMerge::Work::addMerge(const QString &base, const QString &local, const QString &remote)
{
    const QList<QStringView> baseLines = viewsOf(base);
    const QList<QStringView> localLines = viewsOf(local);
    const QList<QStringView> remoteLines = viewsOf(remote);
    const SearchCost localSearch = searchCostOf(baseLines, localLines);
    const SearchCost remoteSearch = searchCostOf(baseLines, remoteLines);
    // Where both put lines in at one place, those are searched for the lines they share: at most
    // what a search of the two sides' texts would cost.
    searchWork += localSearch.work + remoteSearch.work + searchCostOf(localLines, remoteLines).work;

    // Pairs are a base line and a line of one side that the search did not find in common: in
    // the search for lines edited in place on either side, in the search for lines a side moved
    // and edited, and in the count of lines back, which compares a base line with their lines and
    // ours again. One budget bounds them all.
    const auto changed = [](qsizetype lines, const SearchCost &search) {
        return std::max<qsizetype>(0, lines - search.common);
    };
    const qsizetype localPairs
        = changed(baseLines.size(), localSearch) * changed(localLines.size(), localSearch);
    const qsizetype remotePairs
        = changed(baseLines.size(), remoteSearch) * changed(remoteLines.size(), remoteSearch);
    const qsizetype pairs = std::min(kMostPairsInAMerge, 2 * localPairs + 3 * remotePairs);
    const qsizetype baseMost = 2 * std::min(kMostPairsToCompare, localLines.size())
        + 3 * std::min(kMostPairsToCompare, remoteLines.size());
    const qsizetype sideMost = 3 * std::min(kMostPairsToCompare, baseLines.size());
    std::vector<int> sideWords = wordsByLine(localLines);
    const std::vector<int> remoteWords = wordsByLine(remoteLines);
    sideWords.insert(sideWords.end(), remoteWords.cbegin(), remoteWords.cend());
    // Each comparison walks the words of both lines.
    pairWork += pairs + wordsWalked(wordsByLine(baseLines), pairs, baseMost)
        + wordsWalked(std::move(sideWords), pairs, sideMost);
}

bool TextMerge::Work::isQuick() const
{
    return lines <= kQuickLines && characters <= kQuickCharacters && searchWork <= kQuickSearchWork
        && pairWork <= kQuickPairWork;
}

bool TextMerge::isQuick(const QString &base, const QString &local, const QString &remote)
{
    Work work;
    for (const QString *text : { &base, &local, &remote })
        work.add(*text);
    // Past these the texts go to a worker whatever their shape, and are not read further here.
    if (!work.isQuick())
        return false;
    work.addMerge(base, local, remote);
    return work.isQuick();
}

TextMerge TextMerge::keepingBoth(const QString &kept, const QString &other)
{
    TextMerge result;
    if (kept == other) {
        result.text = kept;
        return result;
    }
    LineNumbers numbers;
    const NumberedText k = numbers.number(kept);
    const NumberedText o = numbers.number(other);
    const Lines merged = unionOf(k.lines, o.lines);
    result.text = numbers.join(merged, k.crlf);
    // Every line that is not in both: the ones only `kept` holds and the ones added of `other`.
    result.undecided = missingFrom(merged, o.lines) + int(merged.size() - k.lines.size());
    return result;
}

QStringList TextMerge::linesMissing(const QString &kept, const QString &other)
{
    QHash<QString, int> held;
    for (const QString &line : kept.split(u'\n'))
        ++held[line.endsWith(u'\r') ? line.chopped(1) : line];
    QStringList missing;
    for (const QString &line : other.split(u'\n')) {
        const QString bare = line.endsWith(u'\r') ? line.chopped(1) : line;
        if (held.value(bare) > 0)
            --held[bare];
        else
            missing.append(bare);
    }
    return missing;
}

int TextMerge::theirLinesMissing(const QString &base, const QString &ours, const QString &theirs,
                                 const QString &result, const QStringList &oursBefore)
{
    LineNumbers numbers;
    const NumberedText b = numbers.number(base);
    const NumberedText l = numbers.number(ours);
    const NumberedText r = numbers.number(theirs);
    const NumberedText m = numbers.number(result);
    std::vector<NumberedText> earlier;
    earlier.reserve(size_t(oursBefore.size()));
    for (const QString &text : oursBefore)
        earlier.push_back(numbers.number(text));
    std::vector<const Lines *> before { &b.lines };
    for (const NumberedText &text : earlier)
        before.push_back(&text.lines);
    return theirsNotKept(numbers, before, l.lines, r.lines, m.lines);
}

} // namespace vesko
