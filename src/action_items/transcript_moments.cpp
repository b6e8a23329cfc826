#include "action_items/transcript_moments.h"

#include "model/user_characters.h"

#include <QStringMatcher>

#include <vector>

namespace vesko {

namespace {

constexpr qsizetype kSnippetLength = 110;
constexpr qsizetype kShortestKeyword = 4;

} // namespace

QStringList TranscriptMoments::keywordsOf(const QString &text)
{
    const QString lower = text.toLower();
    QString kept;
    kept.reserve(lower.size());
    for (const QChar c : lower) {
        const char16_t u = c.unicode();
        const bool ascii = (u >= u'a' && u <= u'z') || (u >= u'A' && u <= u'Z')
            || (u >= u'0' && u <= u'9') || u == u'_';
        if (ascii || c.isSpace())
            kept.append(c);
    }
    QStringList keywords;
    qsizetype start = -1;
    for (qsizetype i = 0; i <= kept.size(); ++i) {
        const bool space = i == kept.size() || kept.at(i).isSpace();
        if (!space && start < 0)
            start = i;
        if (space && start >= 0) {
            if (i - start >= kShortestKeyword)
                keywords.append(kept.mid(start, i - start));
            start = -1;
        }
    }
    return keywords;
}

const TranscriptSegment &TranscriptMoments::bestSegment(const QString &text)
{
    const QList<TranscriptSegment> &transcript = m_note.transcript;
    if (m_lowered.isEmpty()) {
        m_lowered.reserve(transcript.size());
        for (const TranscriptSegment &segment : transcript)
            m_lowered.append(segment.text.toLower());
    }
    const QStringList keywords = keywordsOf(text);
    qsizetype best = 0;
    int bestScore = 0;
    if (!keywords.isEmpty()) {
        // Each keyword once, with how often the text repeats it; its matcher is built once for
        // every turn of the transcript.
        std::vector<std::pair<QStringMatcher, int>> matchers;
        QStringList distinct;
        for (const QString &keyword : keywords) {
            const qsizetype seen = distinct.indexOf(keyword);
            if (seen >= 0) {
                ++matchers[size_t(seen)].second;
                continue;
            }
            distinct.append(keyword);
            matchers.emplace_back(QStringMatcher(keyword), 1);
        }
        for (qsizetype i = 0; i < transcript.size(); ++i) {
            int score = 0;
            for (const auto &[matcher, weight] : matchers) {
                if (matcher.indexIn(m_lowered.at(i)) >= 0)
                    score += weight;
            }
            if (score > bestScore) {
                best = i;
                bestScore = score;
            }
        }
    }
    return transcript.at(best);
}

std::pair<QString, double> TranscriptMoments::snippetAndMoment(const QString &text,
                                                               const ActionItem &item)
{
    const bool storedSnippet = item.contextSnippet && !item.contextSnippet->isEmpty();
    if (storedSnippet) {
        if (item.sourceTimestamp)
            return { *item.contextSnippet, *item.sourceTimestamp };
        if (m_note.transcript.isEmpty())
            return { *item.contextSnippet, 0 };
        return { *item.contextSnippet, bestSegment(text).start };
    }
    if (m_note.transcript.isEmpty()) {
        return { QStringLiteral("From meeting discussion: \"") + m_note.title + u'"',
                 item.sourceTimestamp.value_or(0) };
    }
    const TranscriptSegment &segment = bestSegment(text);
    QString quoted = u'"' + firstCharacters(segment.text, kSnippetLength);
    if (hasMoreCharactersThan(segment.text, kSnippetLength))
        quoted += QStringLiteral("...");
    quoted += u'"';
    return { quoted, item.sourceTimestamp.value_or(segment.start) };
}

} // namespace vesko
