#include "store/text_merge.h"

#include <QHash>

#include <dtl/dtl.hpp>

#include <vector>

namespace vesko {

namespace {

using Lines = std::vector<int>;

// For every line of `base`, the line of `other` it stays as, or -1 where it was changed or
// removed: the common lines of the shortest edit script between the two.
std::vector<qsizetype> matchesOf(const Lines &base, const Lines &other)
{
    std::vector<qsizetype> matches(base.size(), -1);
    if (base.empty() || other.empty())
        return matches;
    dtl::Diff<int, Lines> diff(base, other);
    diff.compose();
    for (const auto &[line, info] : diff.getSes().getSequence()) {
        if (info.type == dtl::SES_COMMON && info.beforeIdx > 0 && info.afterIdx > 0)
            matches[size_t(info.beforeIdx - 1)] = qsizetype(info.afterIdx - 1);
    }
    return matches;
}

bool isSubsequence(const Lines &part, const Lines &whole)
{
    size_t at = 0;
    for (const int line : whole) {
        if (at < part.size() && part[at] == line)
            ++at;
    }
    return at == part.size();
}

// The lines of `remote` that `local` does not hold, counted with their repeats.
int missingFrom(const Lines &remote, const Lines &local)
{
    QHash<int, int> held;
    for (const int line : local)
        ++held[line];
    int missing = 0;
    for (const int line : remote) {
        if (held.value(line) > 0)
            --held[line];
        else
            ++missing;
    }
    return missing;
}

Lines slice(const Lines &lines, qsizetype from, qsizetype to)
{
    return Lines(lines.begin() + from, lines.begin() + to);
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

    // Lines are compared by number: each distinct line gets one.
    QHash<QString, int> numbers;
    QStringList texts;
    const auto number = [&](const QString &text) {
        Lines lines;
        const QStringList split = text.split(u'\n');
        lines.reserve(size_t(split.size()));
        for (const QString &line : split) {
            auto it = numbers.find(line);
            if (it == numbers.end()) {
                it = numbers.insert(line, int(texts.size()));
                texts.append(line);
            }
            lines.push_back(*it);
        }
        return lines;
    };
    const Lines b = number(base);
    const Lines l = number(local);
    const Lines r = number(remote);
    const std::vector<qsizetype> toLocal = matchesOf(b, l);
    const std::vector<qsizetype> toRemote = matchesOf(b, r);

    Lines merged;
    merged.reserve(std::max(l.size(), r.size()));
    const auto append
        = [&](const Lines &lines) { merged.insert(merged.end(), lines.begin(), lines.end()); };
    const qsizetype nb = qsizetype(b.size());
    qsizetype i = 0;
    qsizetype j = 0;
    qsizetype k = 0;
    for (;;) {
        // A stretch of base lines both sides kept as they were, where both sides are now.
        qsizetype stable = 0;
        while (i + stable < nb && toLocal[size_t(i + stable)] == j + stable
               && toRemote[size_t(i + stable)] == k + stable)
            ++stable;
        if (stable > 0) {
            append(slice(b, i, i + stable));
            i += stable;
            j += stable;
            k += stable;
            continue;
        }
        // The next base line both sides still hold ends the region that changed.
        qsizetype o = i;
        while (o < nb && (toLocal[size_t(o)] < 0 || toRemote[size_t(o)] < 0))
            ++o;
        const qsizetype lEnd = o < nb ? toLocal[size_t(o)] : qsizetype(l.size());
        const qsizetype rEnd = o < nb ? toRemote[size_t(o)] : qsizetype(r.size());
        const Lines baseChunk = slice(b, i, o);
        const Lines localChunk = slice(l, j, lEnd);
        const Lines remoteChunk = slice(r, k, rEnd);
        if (localChunk == baseChunk) {
            append(remoteChunk);
        } else if (remoteChunk == baseChunk || localChunk == remoteChunk) {
            append(localChunk);
        } else if (isSubsequence(remoteChunk, localChunk)) {
            append(localChunk); // everything the other side wrote is here already
        } else if (baseChunk.empty() && isSubsequence(localChunk, remoteChunk)) {
            append(remoteChunk);
        } else if (baseChunk.empty()) {
            append(remoteChunk);
            append(localChunk);
        } else {
            ++result.overlaps;
            result.linesLost += missingFrom(remoteChunk, localChunk);
            append(localChunk);
        }
        if (o >= nb)
            break;
        i = o;
        j = lEnd;
        k = rEnd;
    }

    QStringList lines;
    lines.reserve(qsizetype(merged.size()));
    for (const int line : merged)
        lines.append(texts.at(line));
    result.text = lines.join(u'\n');
    return result;
}

} // namespace vesko
