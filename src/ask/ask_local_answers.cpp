#include "ask/ask_local_answers.h"

#include "model/user_characters.h"

#include <QRegularExpression>

#include <algorithm>

namespace vesko::AskLocalAnswers {

namespace {

const QString kBullet = QStringLiteral(" \u2022 ");

bool containsAny(const QString &text, std::initializer_list<const char16_t *> needles)
{
    for (const char16_t *needle : needles) {
        if (text.contains(QStringView(needle)))
            return true;
    }
    return false;
}

// Whether one of the needles stands in the text as words of its own: a greeting's "hi" is not
// the "hi" of "this" or "which".
bool containsWords(const QString &text, std::initializer_list<const char16_t *> needles)
{
    for (const char16_t *needle : needles) {
        const QRegularExpression word(QStringLiteral("(?<![\\p{L}\\p{N}_])")
                                          + QRegularExpression::escape(QString::fromUtf16(needle))
                                          + QStringLiteral("(?![\\p{L}\\p{N}_])"),
                                      QRegularExpression::UseUnicodePropertiesOption);
        if (word.match(text).hasMatch())
            return true;
    }
    return false;
}

} // namespace

QString reasoningLabel(const QString &question, qint64 seconds, qint64 seed)
{
    const QString q = question.toLower().trimmed();
    const QString d = QString::number(std::max<qint64>(1, seconds)) + QLatin1Char('s');
    const QString dot = QStringLiteral(" \u2022 ");
    QStringList variants;
    if (q.isEmpty() || q.size() <= 14
        || containsAny(q,
                       { u"hi", u"hey", u"hello", u"thanks", u"thank you", u"no worries", u"cool",
                         u"ok", u"bye" })) {
        variants = { "Thought " + d, QStringLiteral("Thought 1s"), "Reflected " + d };
    } else if (containsAny(q, { u"action item", u"task", u"todo", u"commitments" })) {
        variants
            = { "Reviewed tasks" + dot + d, "Thought " + d, "Organized " + d, "Synthesized " + d };
    } else if (containsAny(q, { u"highlight", u"summary", u"takeaway", u"recap" })) {
        variants = { "Synthesized " + d, "Thought " + d, "Reviewed notes" + dot + d,
                     "Connected context" + dot + d };
    } else if (containsAny(q, { u"topic", u"discuss", u"covered", u"meeting" })) {
        variants = { "Cross-referenced " + d, "Thought " + d, "Connected context" + dot + d,
                     "Reviewed meetings" + dot + d };
    } else if (q.startsWith(u"why") || q.startsWith(u"how") || q.contains(u"compare")
               || q.contains(u"difference")) {
        variants = { "Thought " + d, "Reasoned " + d, "Reflected " + d };
    } else {
        variants = { "Thought " + d, "Synthesized " + d, "Thought " + d, "Reflected " + d,
                     "Connected context" + dot + d };
    }
    return variants.at(std::max<qint64>(0, seed) % variants.size());
}

QString answer(const QString &question, const QList<Note> &scoped, const Filters &filters)
{
    const QString q = question.toLower();
    const qsizetype n = scoped.size();
    const QString count = QString::number(n);
    const QString s = n == 1 ? QString() : QStringLiteral("s");
    const QString &range = filters.dateRange;

    if (n == 0) {
        QString named = range;
        if (filters.meetings)
            named += kBullet + *filters.meetings;
        if (filters.participants)
            named += kBullet + *filters.participants;
        return QStringLiteral("No meetings found matching your current filter (") + named
            + QStringLiteral("). Try adjusting your filters.");
    }
    if (containsWords(q, { u"hi there bro", u"hey bro", u"sup bro" }))
        return QStringLiteral("Hey bro \u2014 what's up?");
    if (containsWords(q, { u"hi", u"hello", u"hey" }))
        return QStringLiteral("Hey! What's up? I'm ready to answer questions across your ") + count
            + QStringLiteral(" meeting") + s + QStringLiteral(". How can I help you today?");
    if (containsAny(q, { u"action item", u"tasks" })) {
        QStringList lines;
        for (const Note &note : scoped) {
            for (const ActionItem &item : note.actionItems) {
                QString line = QStringLiteral("- [") + QChar(item.done ? u'x' : u' ')
                    + QStringLiteral("] **") + item.text + QStringLiteral("**");
                if (item.ownerLabel && !item.ownerLabel->isEmpty())
                    line += QStringLiteral(" (") + *item.ownerLabel + QLatin1Char(')');
                line += QStringLiteral(" \u2014 *") + note.title + QLatin1Char('*');
                lines.append(line);
            }
        }
        if (lines.isEmpty())
            return QStringLiteral("No outstanding action items were recorded in your selected ")
                + count + QStringLiteral(" meeting") + s + QStringLiteral(" for this period.");
        return QStringLiteral("Here are the action items identified across your ") + count
            + QStringLiteral(" meeting") + s + QStringLiteral(" (") + range
            + QStringLiteral("):\n\n") + lines.join(QLatin1Char('\n'));
    }
    if (containsAny(q, { u"highlight", u"summary" })) {
        QStringList blocks;
        for (const Note &note : scoped.mid(0, 5)) {
            QString body;
            if (!note.keyPoints.isEmpty()) {
                QStringList points;
                for (const QString &point : note.keyPoints)
                    points.append(QStringLiteral("\u2022 ") + point);
                body = points.join(QLatin1Char('\n'));
            } else if (!note.summary.isEmpty()) {
                body = note.summary;
            } else {
                body = QStringLiteral("Summary captured in note.");
            }
            blocks.append(QStringLiteral("### ") + note.title + QLatin1Char('\n') + body);
        }
        return QStringLiteral("Here are the key takeaways summarized across your ") + count
            + QStringLiteral(" meeting") + s + QStringLiteral(":\n\n")
            + blocks.join(QStringLiteral("\n\n"));
    }
    if (containsAny(q, { u"topic", u"covered" })) {
        QStringList lines;
        for (const Note &note : scoped) {
            const QString summary = note.summary.isEmpty() ? QStringLiteral("General sync")
                                                           : firstCharacters(note.summary, 140);
            lines.append(QStringLiteral("- **") + note.title + QStringLiteral("**: ") + summary
                         + QStringLiteral("..."));
        }
        return QStringLiteral("The following major topics were discussed in your selected meeting")
            + s + QStringLiteral(":\n\n") + lines.join(QStringLiteral("\n\n"));
    }
    QStringList titles;
    for (const Note &note : scoped)
        titles.append(QLatin1Char('"') + note.title + QLatin1Char('"'));
    const QString &first = scoped.first().summary;
    return QStringLiteral("Based on your meetings (") + titles.join(QStringLiteral(", "))
        + QStringLiteral("):\n\n")
        + (first.isEmpty() ? QStringLiteral("All key discussions and action items have been "
                                            "recorded.")
                           : first);
}

} // namespace vesko::AskLocalAnswers
