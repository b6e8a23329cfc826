#pragma once

#include "platform/app_paths.h"
#include "platform/clock.h"
#include "platform/user_defaults.h"
#include "store/workspace_store.h"
#include "store_fixture.h"
#include "versioned_notes.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QJsonArray>
#include <QMap>
#include <QPointer>
#include <QRegularExpression>
#include <QSet>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTimer>

#include <memory>
#include <optional>
#include <random>
#include <utility>

namespace vesko::test {

// One run of the store against a service that fails part of its requests: the user of this
// computer types into the notes' text while a second device renames the same notes; every
// request of either may fail (500, a dropped connection, a stall past the time-out, a body that
// is no JSON), before or after the service applied it. Then the service recovers and both
// clients settle. Every edit of either must be in the service's notes at the end.
struct FaultRun
{
    int edits = 1000; // typed on this computer
    int notes = 20;
    double faultRate = 0.10;
    int secondDeviceEvery = 4; // one rename on the other device per so many edits here
    unsigned seed = 20260311;
    // This computer's process is killed and started again after every so many edits (0: never).
    int restartEvery = 0;
    // The second device appends lines to the text of the note just typed into, instead of
    // renaming notes: both write into the same text at the same place.
    bool secondDeviceAppends = false;
    // The second device edits a line of the text of the note just typed into (it adds a word
    // to one of the lines it holds), instead of renaming notes.
    bool secondDeviceEditsLines = false;
    // This computer does more than append: it also shortens lines of its own (drops one of the
    // tokens of a line that holds several; that token must stay gone) and splits them in two
    // (no token lost or doubled). It appends lines of one to three tokens.
    bool hereShortensAndSplits = false;
    // The second device deletes lines of the note just typed into as well as adding a token to
    // them, instead of renaming notes.
    bool secondDeviceDeletesLines = false;
    // The chance, at each of its edits, that the second device moves a line or a block of two or
    // three lines of that note elsewhere in it instead.
    double secondDeviceMoves = 0;
    // The chances, at each edit, that this computer moves a line or a block of lines of the note
    // it types into elsewhere in it, or deletes a line of it holding a token, instead of typing.
    double hereMoves = 0;
    double hereDeletes = 0;
    // Every restart (see `restartEvery`) comes while a save of this computer is out: the process
    // quits (its bounded wait runs out) or is killed, before the save left, once the service has
    // it, or once the service applied it; the answer never comes.
    bool endsMidSave = false;
    // The chance, at each edit, that this computer loses its network for the next few edits: its
    // requests are refused before a byte leaves, while the other device's go on.
    double offlineRate = 0;
    // No other device writes: whatever this computer tells of another device or of versions to
    // check is a false claim.
    bool alone = false;

    // The runs where a side removes what was made: tokens are judged by what became of them,
    // in `FaultRunResult::tokensHere` and `tokensThere`. In these the second device adds a token
    // to a line of the note just typed into (or deletes a line); where this computer wrote lines
    // with a save whose answer was lost, it reads the service first and takes one of those lines
    // when it holds one.
    bool removesTokens() const
    {
        return hereShortensAndSplits || secondDeviceDeletesLines || secondDeviceMoves > 0
            || hereMoves > 0 || hereDeletes > 0;
    }
};

struct FaultRunResult
{
    // What became of the tokens one side made, in the runs where tokens are removed. A token one
    // side removed (a dropped word, a deleted line) must be gone; any other must be there once.
    struct Tokens
    {
        int made = 0;
        int keptOnce = 0;
        int doubled = 0; // there more than once
        int lost = 0; // not there
        int removed = 0; // removed by either side
        int resurrected = 0; // removed, and there all the same
    };
    Tokens tokensHere;
    Tokens tokensThere;
    // The same troubles as lines, the unit the toasts count in: the lines of the service's text
    // that hold a token a second time, the lines removed tokens were removed from, and the lines
    // the lost tokens stood on when their side last typed them (see `TokenLedger::count`).
    int doubledLines = 0;
    int resurrectedLines = 0;
    int lostLines = 0;
    // Lines the toasts said the other side deleted and are back, as this side changed them.
    int linesBack = 0;
    // Lines of trouble the toasts did not account for (see `TokenLedger::count` for the rule).
    int untoldDoubled = 0;
    int untoldLost = 0;
    int untoldResurrected = 0;
    // What each side did, in the runs where tokens are removed.
    int appended = 0;
    int shortened = 0;
    int split = 0;
    int theirEdits = 0;
    int theirDeletions = 0;
    int theirMoves = 0;
    int hereMoved = 0;
    int hereDeleted = 0;
    // The other device's edits and deletions of a line that a save of this computer wrote whose
    // answer was lost.
    int lostAnswerLinesTaken = 0;

    // How the process of this computer ended mid-save, and its spells without a network.
    int quits = 0;
    int kills = 0;
    int offlineSpells = 0;
    // Toasts that claimed what did not happen: any toast of a run where nobody else wrote, and
    // another device named for a note that no other device saved.
    int falseClaims = 0;
    QStringList falseClaimTexts;
    // Toasts whose counts were judged against the merge they speak of (see `TokenLedger::judge`).
    int toastsJudged = 0;
    // The largest the file of this computer's unsent edits grew, in bytes.
    qint64 pendingFileMost = 0;

    int editsMade = 0;
    int editsFound = 0;
    int renamesMade = 0; // or lines appended, when the second device appends
    int renamesFound = 0;
    int restarts = 0;
    int doubled = 0; // tokens of either device found more than once in a note's text
    int linesReported = 0; // lines the toasts said were not kept
    int linesToCheck = 0; // lines the toasts said were kept in two versions, undecided
    QStringList missing; // "note:token" of every edit not found, of either device
    QMap<QString, int> toasts; // what the users of both devices were told, by text
    int faults = 0;
    int conflicts = 0;
    int requests = 0;
    bool settled = false;
    QString unsettled; // what still waited when the run gave up
    qint64 wallMilliseconds = 0;
};

// The tokens of the runs where lines are shortened, split and deleted. Every token is a word
// one side made ("A-…" here, "B-…" there) and no side types it again, so where it stands in the
// service's text at the end tells what became of it.
class TokenLedger
{
public:
    enum Side { here, there };

    static bool isToken(const QString &word)
    {
        return word.startsWith(QLatin1String("A-")) || word.startsWith(QLatin1String("B-"));
    }

    void made(Side side, const QString &note, const QString &token)
    {
        m_made[side][note].insert(token);
    }

    // A line by its side and its first word, or where that is a token, the token the line began
    // with when it was typed ("A-7" for "A-7.1 A-7.2", once "A-7" was dropped from it): a split or
    // a shortening keeps it.
    static QString lineKey(int side, const QString &line)
    {
        const QString first = line.section(u' ', 0, 0);
        return QString::number(side) + (isToken(first) ? first.section(u'.', 0, 0) : first);
    }

    // A side removed `token` from `line` (as it stood before) of the text it typed, `text`: the
    // token is gone, unless that text holds it on another line too (a doubled line the user was
    // told of). A line is known by `lineKey`. `deletion`: the whole line was deleted, not the
    // token dropped from it.
    void removed(Side side, const QString &note, const QString &token, const QString &line,
                 const QString &text, bool deletion = false)
    {
        for (const QString &kept : text.split(u'\n')) {
            if (kept.split(u' ').contains(token))
                return;
        }
        m_removed[note].insert(token, lineKey(side, line));
        m_removedBy[note][token].insert(side);
        ++m_removals[note][token];
        if (deletion)
            m_deletions[note].insert(token);
        else
            m_deletions[note].remove(token);
    }

    // After a side typed `text`: the line each of its own tokens stands on in it.
    void typed(Side side, const QString &text)
    {
        const QChar prefix = side == here ? u'A' : u'B';
        for (const QString &line : text.split(u'\n')) {
            for (const QString &word : line.split(u' ')) {
                if (isToken(word) && word.front() == prefix)
                    m_lastLine.insert(word, line);
            }
        }
    }

    // What a note's toasts said, in lines.
    struct Told
    {
        int notKept = 0; // "N of their lines not kept"
        int toCheck = 0; // "N lines to check"
        int back = 0; // "N lines they deleted are back"
        int mayBack = 0; // "N lines they may have deleted are back"

        static Told of(const QMap<QString, int> &toasts)
        {
            static const QRegularExpression notKept(
                QStringLiteral("(\\d+) of their lines not kept"));
            static const QRegularExpression toCheck(QStringLiteral("(\\d+) lines? to check"));
            static const QRegularExpression back(
                QStringLiteral("(\\d+) lines? they deleted (?:is|are) back"));
            static const QRegularExpression mayBack(
                QStringLiteral("(\\d+) lines? they may have deleted (?:is|are) back"));
            Told told;
            for (auto it = toasts.cbegin(); it != toasts.cend(); ++it) {
                for (const QRegularExpressionMatch &match : notKept.globalMatch(it.key()))
                    told.notKept += match.captured(1).toInt() * it.value();
                for (const QRegularExpressionMatch &match : toCheck.globalMatch(it.key()))
                    told.toCheck += match.captured(1).toInt() * it.value();
                for (const QRegularExpressionMatch &match : back.globalMatch(it.key()))
                    told.back += match.captured(1).toInt() * it.value();
                for (const QRegularExpressionMatch &match : mayBack.globalMatch(it.key()))
                    told.mayBack += match.captured(1).toInt() * it.value();
            }
            return told;
        }
    };

    // A save of a side took the service's copy of a note from `before` to `after`: tokens gone
    // from it whole that the side's user did not remove (lines its merge did not keep) are that
    // side's deletion as the other side's next merge meets it. Kept apart from what the users
    // removed, by which the run's end judges tokens.
    void vanished(Side side, const QString &note, const QString &before, const QString &after)
    {
        QSet<QString> still;
        for (const QString &line : after.split(u'\n')) {
            for (const QString &word : line.split(u' '))
                still.insert(word);
        }
        for (const QString &line : before.split(u'\n')) {
            for (const QString &word : line.split(u' ')) {
                if (!isToken(word) || still.contains(word)
                    || m_removedBy.value(note).value(word).contains(side)
                    || m_vanishedBy.value(note).value(word).contains(side))
                    continue;
                m_vanishedBy[note][word].insert(side);
                m_vanishedFrom[note].insert(word, lineKey(side, line));
                ++m_vanishings[note][word];
            }
        }
    }

    // A side changed `line` of a note's text (dropped a token from it, split it, added a token
    // to it or deleted it): that line as it was is one it did away with itself.
    void changed(Side side, const QString &note, const QString &line)
    {
        m_changed[note][side].insert(line);
    }

    // Whether the counts a merge's toast gave on the device of `ours` hold for its result:
    // `theirs` is the service's copy the merge met, `local` what that device sent, `result` the
    // text the merge made. Empty when they do; else what does not.
    // - "N of their lines not kept": the lines of their copy the result lacks, where a token of
    //   theirs is gone with it (not one this side removed), or that this side did not do away
    //   with itself as it stands there (their change of a line, undone), and no other line; one
    //   told before, or as this side once had it, may be counted or not;
    // - "N lines they deleted are back": the lines the other side deleted whole whose tokens the
    //   result holds again (their copy lacking them), one told before (as back or to check) maybe,
    //   a line with no token known by the first word of a line they deleted maybe, and no more
    //   than the lines of the result that hold such tokens or are such lines, or are copies of a
    //   line over those their copy holds (a copy they deleted, back); fewer only where the
    //   toast names as many lines to check, lines they may have deleted, or lines of theirs not
    //   kept (a line they put in the place of the one they deleted is told as theirs not kept:
    //   one line for another is an edit of it to the merge);
    // - "N lines to check": at least the lines this merge doubled (the fewest lines to take out
    //   of the result for no token to be there more often than in either text it merged), at
    //   most the lines of the result.
    QString judge(Side ours, const QString &device, const QString &note, const QString &theirs,
                  const QString &local, const QString &result, const Told &claim)
    {
        const QHash<QString, QString> removed = m_removed.value(note);
        const auto removedBy = [&](const QString &token) {
            const QString key = removed.value(token);
            return key.isEmpty() ? -1 : key.front().digitValue();
        };
        const auto removedByUs = [&](const QString &token) {
            return m_removedBy.value(note).value(token).contains(ours)
                || m_vanishedBy.value(note).value(token).contains(ours);
        };
        const Side other = ours == here ? there : here;
        const auto tokensOf = [](const QString &line) {
            QStringList tokens;
            for (const QString &word : line.split(u' ')) {
                if (isToken(word))
                    tokens.append(word);
            }
            return tokens;
        };
        const auto timesIn = [&](const QString &text) {
            QHash<QString, int> times;
            for (const QString &line : text.split(u'\n')) {
                for (const QString &token : tokensOf(line))
                    ++times[token];
            }
            return times;
        };
        const QHash<QString, int> inResult = timesIn(result);
        const QHash<QString, int> inTheirs = timesIn(theirs);
        const QHash<QString, int> inLocal = timesIn(local);
        const QSet<QString> changedHere = m_changed.value(note).value(ours);

        QHash<QString, int> resultLines;
        for (const QString &line : result.split(u'\n'))
            ++resultLines[line];
        // A line of theirs a toast of this device told as not kept is no news while they leave it
        // as it is.
        QSet<QString> &toldNotKept = m_toldNotKept[device + u'/' + note];
        int notKept = 0;
        int notKeptMaybe = 0;
        for (const QString &line : theirs.split(u'\n')) {
            if (line.trimmed().isEmpty())
                continue;
            if (resultLines.value(line) > 0) {
                --resultLines[line];
                continue;
            }
            const QStringList tokens = tokensOf(line);
            const bool tokenGone
                = std::any_of(tokens.cbegin(), tokens.cend(), [&](const QString &token) {
                      return !inResult.contains(token) && !removedByUs(token);
                  });
            // Told before, it may be told again: the result lacks it still. A line as this side
            // once had it may be one it did away with, or the other side's change that came to
            // the same text (a line split back into a piece this side had): which, only the copy
            // the merge was made on tells. Either count is true.
            if ((tokenGone || !changedHere.contains(line)) && !toldNotKept.contains(line))
                ++notKept;
            else
                ++notKeptMaybe;
            toldNotKept.insert(line);
        }
        QSet<QString> backLines;
        QSet<QString> backMaybe;
        QSet<QString> &told = m_toldBack[device + u'/' + note];
        QStringList nowTold;
        for (auto it = inResult.cbegin(); it != inResult.cend(); ++it) {
            const QString &token = it.key();
            const bool deletedThere
                = removedBy(token) == other && m_deletions.value(note).contains(token);
            const bool gonePerMergeThere = m_vanishedBy.value(note).value(token).contains(other);
            if (!(deletedThere || gonePerMergeThere))
                continue;
            const QString line
                = deletedThere ? removed.value(token) : m_vanishedFrom.value(note).value(token);
            // Their copy holds the token on another line (two versions of a line kept, one of
            // which they deleted): that line back, as this side split or edited it, is a line
            // counted or not.
            if (inTheirs.contains(token)) {
                if (deletedThere)
                    backMaybe.insert(line);
                continue;
            }
            const QString removal = token + u'#'
                + QString::number(m_removals.value(note).value(token)
                                  + m_vanishings.value(note).value(token));
            // What their merge did not keep was theirs to delete only where the copy our merge
            // was made on held it: either count is true.
            if (!deletedThere || told.contains(removal)
                || m_toldToCheck.value(device + u'/' + note).contains(token)) {
                backMaybe.insert(line);
                continue;
            }
            nowTold.append(removal);
            backLines.insert(line);
        }
        for (const QString &removal : std::as_const(nowTold))
            told.insert(removal);
        backMaybe.subtract(backLines);
        // A line is known here by its first word when it was deleted, which lines split since
        // may share: the lines of the result that hold such tokens bound the count from above.
        int backAtMost = 0;
        for (const QString &line : result.split(u'\n')) {
            const QStringList tokens = tokensOf(line);
            const auto deletedThere = [&](const QString &token) {
                return !inTheirs.contains(token)
                    && ((removedBy(token) == other && m_deletions.value(note).contains(token))
                        || m_vanishedBy.value(note).value(token).contains(other));
            };
            if (std::any_of(tokens.cbegin(), tokens.cend(), deletedThere))
                ++backAtMost;
        }
        // A copy of a line their copy holds fewer times than the result (of a line kept twice,
        // the copy they deleted, which this side moved): back, as copies tell, though the run
        // knows a token by the lines that hold it and saw no deletion of it; a line counted or
        // not, one for each copy over.
        QHash<QString, int> copiesOver;
        for (auto it = inResult.cbegin(); it != inResult.cend(); ++it) {
            if (inTheirs.value(it.key()) > 0 && it.value() > inTheirs.value(it.key()))
                copiesOver.insert(it.key(), it.value() - inTheirs.value(it.key()));
        }
        for (const QString &line : result.split(u'\n')) {
            const QStringList tokens = tokensOf(line);
            const auto over = [&](const QString &token) { return copiesOver.value(token) > 0; };
            if (!std::any_of(tokens.cbegin(), tokens.cend(), over))
                continue;
            for (const QString &token : tokens) {
                if (over(token))
                    --copiesOver[token];
            }
            ++backAtMost;
        }
        // A line that holds no token (the one every note starts with), which their copy lacks
        // while they deleted a line that began with it: back, as far as the run can tell, and so
        // a line counted or not.
        QSet<QString> deletedFirstWords;
        for (const QString &token : m_deletions.value(note)) {
            if (removedBy(token) == other)
                deletedFirstWords.insert(removed.value(token));
        }
        const QStringList theirLines = theirs.split(u'\n');
        for (const QString &line : result.split(u'\n')) {
            const QString key = lineKey(other, line);
            if (line.trimmed().isEmpty() || !tokensOf(line).isEmpty() || theirLines.contains(line)
                || !deletedFirstWords.contains(key) || backLines.contains(key))
                continue;
            backMaybe.insert(key);
            ++backAtMost;
        }
        const int back = int(backLines.size());
        // The lines this merge doubled: each time the line with the most tokens there too often.
        QHash<QString, int> surplus;
        for (auto it = inResult.cbegin(); it != inResult.cend(); ++it) {
            const int over
                = it.value() - std::max({ 1, inTheirs.value(it.key()), inLocal.value(it.key()) });
            if (over > 0)
                surplus.insert(it.key(), over);
        }
        QList<QStringList> tokensByLine;
        int lines = 0;
        for (const QString &line : result.split(u'\n')) {
            lines += line.trimmed().isEmpty() ? 0 : 1;
            tokensByLine.append(tokensOf(line));
        }
        int doubledHere = 0;
        QSet<int> taken;
        for (;;) {
            int best = -1;
            int bestScore = 0;
            for (int i = 0; i < tokensByLine.size(); ++i) {
                if (taken.contains(i))
                    continue;
                const int score = int(
                    std::count_if(tokensByLine.at(i).cbegin(), tokensByLine.at(i).cend(),
                                  [&](const QString &token) { return surplus.value(token) > 0; }));
                if (score > bestScore) {
                    best = i;
                    bestScore = score;
                }
            }
            if (best < 0)
                break;
            taken.insert(best);
            ++doubledHere;
            for (const QString &token : tokensByLine.at(best)) {
                if (surplus.value(token) > 0)
                    --surplus[token];
            }
        }
        // Lines told to check are the user's to decide: what becomes of them is no news.
        if (claim.toCheck > 0) {
            for (auto it = inResult.cbegin(); it != inResult.cend(); ++it) {
                if (it.value() > 1)
                    m_toldToCheck[device + u'/' + note].insert(it.key());
            }
        }
        QStringList problems;
        if (claim.notKept < notKept || claim.notKept > notKept + notKeptMaybe)
            problems.append(QStringLiteral("%1 of their lines not kept (%2 more maybe), told %3")
                                .arg(notKept)
                                .arg(notKeptMaybe)
                                .arg(claim.notKept));
        if (claim.back > std::max(back + int(backMaybe.size()), backAtMost)
            || back > claim.back + claim.toCheck + claim.mayBack + claim.notKept)
            problems.append(QStringLiteral("%1 deleted lines back (%2 more maybe), told %3")
                                .arg(back)
                                .arg(backMaybe.size())
                                .arg(claim.back));
        if (claim.toCheck < doubledHere || claim.toCheck > lines)
            problems.append(QStringLiteral("%1 lines doubled of %2, told %3 to check")
                                .arg(doubledHere)
                                .arg(lines)
                                .arg(claim.toCheck));
        return problems.join(QStringLiteral("; "));
    }

    // What became of the tokens of `note`, whose text the service holds at the end, and what of
    // it the toasts about that note (`told`) did not account for.
    //
    // When a trouble counts as told: a toast names neither the lines it speaks of nor the note
    // (the run takes a toast to be about the note whose copy changed last on that device before
    // it, which is the note just merged), so no token can be matched to what the user was told.
    // A note is judged on its totals, in lines, the unit the toasts count in (a line may hold
    // several tokens):
    // - doubled: the fewest lines of the service's text that, taken out, leave every token
    //   once (found greedily), against the lines the toasts said to check (only keeping two
    //   versions doubles a line);
    // - lost: the lines the lost tokens stood on when their side last typed them, against the
    //   lines the toasts said were not kept;
    // - resurrected: the lines removed tokens were taken from (a line known by its first word),
    //   leaving out tokens that stand on a doubled line counted already, against the lines the
    //   toasts said they deleted and are back (or may be), what the lines to check left over, and
    //   the lines of theirs not kept: a line they put in the place of one they deleted is, to the
    //   merge, their edit of it, so the one line told as not kept stands for their line lost and
    //   the deleted one back alike (as `judge` takes it).
    // What exceeds that is untold. A note whose toasts named as many lines as went wrong counts
    // as told even where they spoke of other lines of it: the untold figures are a lower bound,
    // and a trace (VESKO_FAULT_RUN_TRACE) shows the notes in trouble one by one.
    void count(const QString &note, const QString &text, const Told &told, FaultRunResult &result,
               QStringList *details = nullptr) const
    {
        const QStringList lines = text.split(u'\n');
        QList<QStringList> tokensOf; // by line
        QHash<QString, int> times;
        for (const QString &line : lines) {
            QStringList tokens;
            for (const QString &word : line.split(u' ')) {
                if (isToken(word)) {
                    tokens.append(word);
                    ++times[word];
                }
            }
            tokensOf.append(tokens);
        }
        QHash<QString, int> surplus; // doubled tokens: how many of their copies are too many
        QSet<QString> resurrected;
        QSet<QString> lostLines;
        const QHash<QString, QString> removed = m_removed.value(note);
        for (const Side side : { here, there }) {
            FaultRunResult::Tokens &tally = side == here ? result.tokensHere : result.tokensThere;
            for (const QString &token : m_made[side].value(note)) {
                ++tally.made;
                const int found = times.value(token);
                if (removed.contains(token)) {
                    ++tally.removed;
                    if (found > 0) {
                        ++tally.resurrected;
                        resurrected.insert(token);
                        if (details)
                            details->append(QStringLiteral("back %1").arg(token));
                    }
                } else if (found == 0) {
                    ++tally.lost;
                    lostLines.insert(QString::number(side) + m_lastLine.value(token));
                    if (details) {
                        details->append(
                            QStringLiteral("lost %1 of '%2'").arg(token, m_lastLine.value(token)));
                    }
                } else if (found == 1) {
                    ++tally.keptOnce;
                } else {
                    ++tally.doubled;
                    surplus.insert(token, found - 1);
                    if (details)
                        details->append(QStringLiteral("%1 times %2").arg(found).arg(token));
                }
            }
        }
        // The doubled lines: each time the line that holds the most copies too many, and of
        // those the one with the most removed tokens, as a user checking it would take it out.
        int doubled = 0;
        QSet<int> doubledAt;
        for (;;) {
            int best = -1;
            std::pair<int, int> bestScore { 0, 0 };
            for (int i = 0; i < tokensOf.size(); ++i) {
                if (doubledAt.contains(i))
                    continue;
                std::pair<int, int> score { 0, 0 };
                for (const QString &token : tokensOf.at(i)) {
                    score.first += surplus.value(token) > 0 ? 1 : 0;
                    score.second += resurrected.contains(token) ? 1 : 0;
                }
                if (score.first > 0 && score > bestScore) {
                    best = i;
                    bestScore = score;
                }
            }
            if (best < 0)
                break;
            doubledAt.insert(best);
            ++doubled;
            for (const QString &token : tokensOf.at(best)) {
                if (surplus.value(token) > 0)
                    --surplus[token];
            }
        }
        QSet<QString> resurrectedLines;
        for (int i = 0; i < tokensOf.size(); ++i) {
            for (const QString &token : tokensOf.at(i)) {
                if (resurrected.contains(token) && !doubledAt.contains(i))
                    resurrectedLines.insert(removed.value(token));
            }
        }
        const int lost = int(lostLines.size());
        const int back = int(resurrectedLines.size());
        result.doubledLines += doubled;
        result.lostLines += lost;
        result.resurrectedLines += back;
        result.untoldDoubled += std::max(0, doubled - told.toCheck);
        result.untoldLost += std::max(0, lost - told.notKept);
        const int spare
            = std::max(0, told.toCheck - doubled) + told.notKept + told.back + told.mayBack;
        result.untoldResurrected += std::max(0, back - spare);
    }

private:
    QHash<QString, QSet<QString>> m_made[2]; // by side, by note
    QHash<QString, QHash<QString, QString>> m_removed; // by note: token, the line it was on
    QHash<QString, QHash<QString, int>> m_removals; // by note: token, how often it was removed
    QHash<QString, QSet<QString>> m_deletions; // by note: tokens whose line was deleted last
    QHash<QString, QHash<QString, QSet<int>>> m_removedBy; // by note: token, every side removing it
    // What merges took out of a side's text, apart from what its user removed: by note, token.
    QHash<QString, QHash<QString, QSet<int>>> m_vanishedBy;
    QHash<QString, QHash<QString, QString>> m_vanishedFrom; // the line it was on, as `m_removed`
    QHash<QString, QHash<QString, int>> m_vanishings;
    // By device and note: the removals of tokens whose return a toast of that device could tell.
    QHash<QString, QSet<QString>> m_toldBack;
    QHash<QString, QHash<int, QSet<QString>>> m_changed; // by note and side: lines as they were
    // By device and note: the lines of theirs a toast of that device could tell as not kept.
    QHash<QString, QSet<QString>> m_toldNotKept;
    // By device and note: tokens of lines a toast of that device told to check.
    QHash<QString, QSet<QString>> m_toldToCheck;
    QHash<QString, QString> m_lastLine; // token: its line when its side last typed it
};

// A hop between one client and the loopback service, which can take that client off the network:
// while refusing, its port is closed, so a connection is refused before any byte of a request
// leaves, and the connections open are cut, as when a machine loses its network.
class LoopbackRelay : public QObject
{
public:
    explicit LoopbackRelay(quint16 upstream)
        : m_upstream(upstream)
    {
        m_server.listen(QHostAddress::LocalHost, 0);
        m_port = m_server.serverPort();
        QObject::connect(&m_server, &QTcpServer::newConnection, this, [this] { accept(); });
    }

    QUrl baseUrl() const { return QUrl(QStringLiteral("http://127.0.0.1:%1").arg(m_port)); }
    bool isRefusing() const { return m_refusing; }

    void setRefusing(bool refusing)
    {
        if (m_refusing == refusing)
            return;
        m_refusing = refusing;
        if (!refusing) {
            m_server.listen(QHostAddress::LocalHost, m_port);
            return;
        }
        m_server.close();
        for (const QPointer<QTcpSocket> &socket : std::as_const(m_sockets)) {
            if (socket)
                socket->abort();
        }
        m_sockets.clear();
    }

private:
    void accept()
    {
        while (QTcpSocket *client = m_server.nextPendingConnection()) {
            auto *service = new QTcpSocket(client);
            auto pending = std::make_shared<QByteArray>();
            m_sockets.append(client);
            m_sockets.append(service);
            QObject::connect(client, &QTcpSocket::readyRead, client, [client, service, pending] {
                const QByteArray bytes = client->readAll();
                if (service->state() == QAbstractSocket::ConnectedState)
                    service->write(bytes);
                else
                    pending->append(bytes);
            });
            QObject::connect(service, &QTcpSocket::connected, service, [service, pending] {
                service->write(*pending);
                pending->clear();
            });
            QObject::connect(service, &QTcpSocket::readyRead, client,
                             [client, service] { client->write(service->readAll()); });
            QObject::connect(client, &QTcpSocket::disconnected, service,
                             [service] { service->disconnectFromHost(); });
            QObject::connect(service, &QTcpSocket::disconnected, client,
                             [client] { client->disconnectFromHost(); });
            QObject::connect(client, &QTcpSocket::disconnected, client, &QObject::deleteLater);
            service->connectToHost(QHostAddress::LocalHost, m_upstream);
        }
    }

    QTcpServer m_server;
    quint16 m_upstream;
    quint16 m_port = 0;
    bool m_refusing = false;
    QList<QPointer<QTcpSocket>> m_sockets;
};

inline FaultRunResult runFaultInjection(const FaultRun &run)
{
    FaultRunResult result;
    QElapsedTimer wall;
    wall.start();
    QTemporaryDir dir;
    AppPaths::setRootsForTesting(dir.filePath("support"), dir.filePath("tmp"));
    UserDefaults defaults(dir.filePath("defaults.ini"));
    ManualClock clock { QDateTime(QDate(2026, 3, 4), QTime(15, 0), QTimeZone::utc()) };
    FakeService service;
    service.on("GET", "/api/user/settings",
               FakeReply::json(200, QJsonObject { { "settings", QJsonObject() } }));
    VersionedNotes notes(service);
    QStringList ids;
    for (int i = 0; i < run.notes; ++i) {
        const QString id = QStringLiteral("n-%1").arg(i);
        ids.append(id);
        notes.put(noteJson(id,
                           QStringLiteral("2026-03-01T10:%1:00Z").arg(i % 60, 2, 10, QChar('0')),
                           QStringLiteral("Note %1").arg(i), { { "content", "Start" } }));
    }

    std::mt19937 random(run.seed);
    std::uniform_real_distribution<double> chance(0, 1);
    const VersionedNotes::Fault kinds[]
        = { VersionedNotes::Fault::serverError,     VersionedNotes::Fault::dropBeforeApply,
            VersionedNotes::Fault::dropAfterApply,  VersionedNotes::Fault::stallBeforeApply,
            VersionedNotes::Fault::stallAfterApply, VersionedNotes::Fault::malformedAfterApply };
    bool failing = false; // both clients load their notes first
    const bool tracing = qEnvironmentVariableIsSet("VESKO_FAULT_RUN_TRACE");
    QStringList trace; // what happened, by note, when tracing
    // Lines that saves of this computer wrote and whose answer was lost, by note: the other
    // device takes them when it holds them.
    QHash<QString, QSet<QString>> lostAnswerLines;
    const QByteArray hereToken = "token-here";
    // The fault of the next save of this computer, where its process ends mid-save.
    std::optional<VersionedNotes::Fault> nextSaveHere;
    int savesHere = 0;
    QSet<QString> savedThere; // the notes the other device sent a save of
    // What this computer told of another device, by note.
    QHash<QString, int> anotherDeviceHere;
    TokenLedger ledger;
    notes.fault = [&](const RecordedRequest &request) {
        VersionedNotes::Fault fault = VersionedNotes::Fault::none;
        if (failing && chance(random) < run.faultRate)
            fault = kinds[std::uniform_int_distribution<int>(0, std::size(kinds) - 1)(random)];
        const bool fromHere = request.header("Authorization") == "Bearer " + hereToken;
        if (request.method == "POST" && fromHere) {
            ++savesHere;
            if (nextSaveHere)
                fault = *std::exchange(nextSaveHere, std::nullopt);
        } else if (request.method == "POST") {
            savedThere.insert(request.json().value("id").toString());
        }
        if (!run.removesTokens() || request.method != "POST")
            return fault;
        const QJsonObject sent = request.json();
        const QString id = sent.value("id").toString();
        const bool appliedAnswerLost = fault == VersionedNotes::Fault::dropAfterApply
            || fault == VersionedNotes::Fault::stallAfterApply
            || fault == VersionedNotes::Fault::malformedAfterApply;
        const QJsonObject held = notes.note(id);
        const bool applies = fault == VersionedNotes::Fault::none || appliedAnswerLost
            || fault == VersionedNotes::Fault::delayedAnswer;
        if (applies && sent.value("baseVersion").toInt(-1) == held.value("version").toInt()) {
            // What this save takes out of the service's copy (a line deleted here, or lines a
            // merge there did not keep) is that side's deletion as the other side meets it.
            ledger.vanished(fromHere ? TokenLedger::here : TokenLedger::there, id,
                            held.value("content").toString(), sent.value("content").toString());
        }
        if (fromHere && appliedAnswerLost) {
            // The lines this write brings: the service does not hold them yet.
            const QStringList heldLines = held.value("content").toString().split(u'\n');
            for (const QString &line : sent.value("content").toString().split(u'\n')) {
                if (!heldLines.contains(line) && line.contains(QLatin1String("A-")))
                    lostAnswerLines[id].insert(line);
            }
        }
        if (tracing) {
            const int base = sent.value("baseVersion").toInt(-1);
            const int version = held.value("version").toInt();
            trace.append(
                QStringLiteral("%1: %2 saves on version %3 (the service has %4), fault %5: "
                               "'%6'")
                    .arg(id, fromHere ? "here" : "there")
                    .arg(base)
                    .arg(version)
                    .arg(int(fault))
                    .arg(sent.value("content").toString().replace(u'\n', u'|')));
        }
        return fault;
    };

    LoopbackRelay relay(service.port());
    const auto makeClient = [&](const QString &userId) {
        VeskoUser user;
        user.id = userId; // its own cache folder: another device has its own disk
        user.email = QStringLiteral("ada@example.com");
        WorkspaceStore::Environment environment;
        environment.clock = &clock;
        environment.defaults = &defaults;
        environment.calendar.timeZone = QTimeZone::utc();
        // A token of its own, so that the service's log tells the devices apart.
        const QString token = userId == QLatin1String("u-1") ? QString::fromLatin1(hereToken)
                                                             : QStringLiteral("token-there");
        // This computer reaches the service through a relay that can take it off the network.
        const QUrl address = userId == QLatin1String("u-1") ? relay.baseUrl() : service.baseUrl();
        return std::make_unique<WorkspaceStore>(user, token, APIConfiguration { address },
                                                environment);
    };
    auto here = makeClient(QStringLiteral("u-1"));
    auto there = makeClient(QStringLiteral("u-1-other-device"));
    // By device and note: the text of the service's copy the last refusal of a save carried, and
    // the text that save sent, which the merge that follows meets.
    QHash<QString, std::pair<QString, QString>> refusals;
    notes.refusedWith = [&](const RecordedRequest &request, const QJsonObject &current) {
        const bool fromHere = request.header("Authorization") == "Bearer " + hereToken;
        const QString device = QString::fromLatin1(fromHere ? "here" : "there");
        const QString key = device + u'/' + current.value("id").toString();
        refusals.insert(
            key,
            { current.value("content").toString(), request.json().value("content").toString() });
    };
    // What the users were told, by note: a toast follows at once the merge it speaks of, so it
    // is about the note whose copy changed last on that device.
    QHash<QString, QMap<QString, int>> toastsByNote;
    const auto countToasts = [&](WorkspaceStore *store, const QString &device) {
        struct Watch
        {
            QHash<QString, Note> copies;
            QString lastChanged;
        };
        auto watch = std::make_shared<Watch>();
        QObject::connect(store, &WorkspaceStore::notesChanged, [store, watch] {
            for (const Note &note : store->notes()) {
                auto copy = watch->copies.find(note.id);
                if (copy == watch->copies.end()) {
                    watch->copies.insert(note.id, note);
                } else if (*copy != note) {
                    *copy = note;
                    watch->lastChanged = note.id;
                }
            }
        });
        QObject::connect(store, &WorkspaceStore::toastChanged, [&, store, device, watch] {
            if (!store->toast())
                return;
            const QString &text = store->toast()->text;
            ++result.toasts[text];
            ++toastsByNote[watch->lastChanged][text];
            if (device == QLatin1String("here") && text.contains(QLatin1String("another device")))
                ++anotherDeviceHere[watch->lastChanged];
            // Every count it gives, against the merge it speaks of.
            const auto refusal = refusals.constFind(device + u'/' + watch->lastChanged);
            const Note *merged = store->noteById(watch->lastChanged);
            if (run.removesTokens() && !run.alone && refusal != refusals.cend() && merged) {
                ++result.toastsJudged;
                const QString problem = ledger.judge(
                    device == QLatin1String("here") ? TokenLedger::here : TokenLedger::there,
                    device, watch->lastChanged, refusal->first, refusal->second,
                    merged->content.value_or(QString()),
                    TokenLedger::Told::of(QMap<QString, int> { { text, 1 } }));
                if (!problem.isEmpty()) {
                    ++result.falseClaims;
                    result.falseClaimTexts.append(
                        QStringLiteral("%1 %2: \"%3\" (%4)")
                            .arg(device, watch->lastChanged, text, problem));
                    if (tracing) {
                        result.falseClaimTexts.append(
                            QStringLiteral("  theirs '%1'; sent '%2'; made '%3'")
                                .arg(QString(refusal->first).replace(u'\n', u'|'),
                                     QString(refusal->second).replace(u'\n', u'|'),
                                     merged->content.value_or(QString()).replace(u'\n', u'|')));
                        for (const QString &event : std::as_const(trace)) {
                            if (event.startsWith(watch->lastChanged + u':'))
                                result.falseClaimTexts.append(QStringLiteral("    ") + event);
                        }
                    }
                }
            }
            if (tracing) {
                trace.append(
                    QStringLiteral("%1: toast %2: %3").arg(watch->lastChanged, device, text));
            }
        });
    };
    countToasts(here.get(), QStringLiteral("here"));
    countToasts(there.get(), QStringLiteral("there"));
    // The injected clock runs ahead in steps, each followed by a few real milliseconds for the
    // loopback traffic and the worker threads: time-outs and debounces come in clock time, while
    // the requests themselves take the little real time they need.
    const auto settle = [&](std::chrono::milliseconds span) {
        for (auto passed = std::chrono::milliseconds(0); passed < span;
             passed += std::chrono::milliseconds(100)) {
            clock.advance(std::chrono::milliseconds(100));
            QEventLoop pause;
            QTimer::singleShot(3, &pause, &QEventLoop::quit);
            pause.exec();
            if (here) {
                result.pendingFileMost = std::max(
                    result.pendingFileMost, QFileInfo(here->cache()->pendingFilePath()).size());
            }
        }
    };
    here->syncNow();
    there->syncNow();
    waitUntil([&] {
        return here->notes().size() == run.notes && there->notes().size() == run.notes
            && !here->isSyncing() && !there->isSyncing();
    });
    failing = true;

    QHash<QString, QSet<QString>> typed; // tokens typed here, by note
    QHash<QString, QSet<QString>> renamed; // tokens of the other device, by note
    const auto pick = [&](qsizetype size) {
        return int(std::uniform_int_distribution<qsizetype>(0, size - 1)(random));
    };
    // A line, or a block of two or three lines from it, taken away and put in elsewhere, as it
    // was: where it went, told.
    const auto moveLines = [&](QStringList &lines, int from) {
        const int count = std::min(1 + pick(3), int(lines.size()) - from);
        QStringList block = lines.mid(from, count);
        lines.remove(from, count);
        int to = pick(lines.size() + 1);
        if (to == from)
            to = to == lines.size() ? 0 : to + 1;
        for (int k = 0; k < count; ++k)
            lines.insert(to + k, block.at(k));
        return QStringLiteral("moves %1 line(s) from %2 to %3 of").arg(count).arg(from).arg(to);
    };
    // This computer appends a line of one to three tokens, drops one of its tokens from a line
    // that holds several, or splits such a line in two; in the runs that move and delete lines,
    // it also moves a line or a block, or deletes a line holding a token.
    const auto editHere = [&](const QString &id, const QString &content, int edit) {
        QStringList lines = content.split(u'\n');
        QHash<QString, int> times;
        for (const QString &line : std::as_const(lines)) {
            for (const QString &word : line.split(u' '))
                ++times[word];
        }
        // A line that holds a token twice is one the toast said to check: the user leaves it
        // for that, and its doubling stays the one line the toast counted.
        QList<int> own;
        for (int i = 0; i < lines.size(); ++i) {
            const QStringList words = lines.at(i).split(u' ');
            const auto doubled = [&](const QString &word) {
                return TokenLedger::isToken(word) && times.value(word) > 1;
            };
            if (words.size() > 1
                && std::any_of(words.cbegin(), words.cend(),
                               [](const QString &word) { return word.startsWith(u"A-"); })
                && std::none_of(words.cbegin(), words.cend(), doubled))
                own.append(i);
        }
        const int move
            = run.hereShortensAndSplits ? std::uniform_int_distribution<int>(0, 3)(random) : 0;
        // Lines it may delete: those holding a token, but not twice (see above).
        QList<int> withTokens;
        for (int i = 0; run.hereDeletes > 0 && i < lines.size(); ++i) {
            const QStringList words = lines.at(i).split(u' ');
            const auto doubled = [&](const QString &word) {
                return TokenLedger::isToken(word) && times.value(word) > 1;
            };
            if (std::any_of(words.cbegin(), words.cend(), TokenLedger::isToken)
                && std::none_of(words.cbegin(), words.cend(), doubled))
                withTokens.append(i);
        }
        QString done;
        if (run.hereMoves > 0 && lines.size() >= 3 && chance(random) < run.hereMoves) {
            done = moveLines(lines, pick(lines.size())) + QStringLiteral(" its text");
            ++result.hereMoved;
        } else if (!withTokens.isEmpty() && chance(random) < run.hereDeletes) {
            const int line = withTokens.at(pick(withTokens.size()));
            const QString was = lines.takeAt(line);
            done = QStringLiteral("deletes '%1'").arg(was);
            ledger.changed(TokenLedger::here, id, was);
            for (const QString &word : was.split(u' ')) {
                if (TokenLedger::isToken(word))
                    ledger.removed(TokenLedger::here, id, word, was, lines.join(u'\n'), true);
            }
            ++result.hereDeleted;
        } else if (move >= 2 && !own.isEmpty()) {
            const int line = own.at(pick(own.size()));
            QStringList words = lines.at(line).split(u' ');
            if (move == 2) {
                QList<int> mine;
                for (int j = 0; j < words.size(); ++j) {
                    if (words.at(j).startsWith(u"A-"))
                        mine.append(j);
                }
                const QString token = words.takeAt(mine.at(pick(mine.size())));
                done = QStringLiteral("drops %1 from '%2'").arg(token, lines.at(line));
                const QString was = lines.at(line);
                lines[line] = words.join(u' ');
                ledger.removed(TokenLedger::here, id, token, was, lines.join(u'\n'));
                ledger.changed(TokenLedger::here, id, was);
                ++result.shortened;
            } else {
                const int cut = 1 + pick(words.size() - 1);
                done = QStringLiteral("splits '%1'").arg(lines.at(line));
                ledger.changed(TokenLedger::here, id, lines.at(line));
                lines[line] = words.mid(0, cut).join(u' ');
                lines.insert(line + 1, words.mid(cut).join(u' '));
                ++result.split;
            }
        } else {
            QStringList words;
            const int tokens = 1 + pick(3);
            for (int k = 0; k < tokens; ++k) {
                words.append(k == 0 ? QStringLiteral("A-%1").arg(edit)
                                    : QStringLiteral("A-%1.%2").arg(edit).arg(k));
                ledger.made(TokenLedger::here, id, words.last());
            }
            lines.append(words.join(u' '));
            done = QStringLiteral("appends '%1'").arg(lines.last());
            ++result.appended;
        }
        const QString text = lines.join(u'\n');
        here->updateNoteContent(id, text);
        ledger.typed(TokenLedger::here, text);
        if (tracing)
            trace.append(QStringLiteral("%1: here %2").arg(id, done));
    };
    // The other device adds a token to a line or, when it deletes lines, deletes one (two times
    // in five, where it holds a token), taking a line of a write of this computer whose answer
    // was lost where it holds one.
    const auto editThere = [&](const QString &id, int edit) {
        const QSet<QString> lost = lostAnswerLines.take(id);
        if (!lost.isEmpty()) {
            // Read first, while the service's copy still holds those lines, most likely.
            there->syncNow();
            for (int step = 0; step < 400 && there->isSyncing(); ++step)
                settle(std::chrono::milliseconds(100));
        }
        const Note *note = there->noteById(id);
        if (!note)
            return false;
        QStringList lines = note->content.value_or(QString()).split(u'\n');
        QList<int> taken;
        for (int i = 0; i < lines.size(); ++i) {
            if (lost.contains(lines.at(i)))
                taken.append(i);
        }
        const int line = taken.isEmpty() ? pick(lines.size()) : taken.at(pick(taken.size()));
        const QString was = lines.at(line);
        const QStringList words = was.split(u' ');
        const bool holdsToken = std::any_of(words.cbegin(), words.cend(), TokenLedger::isToken);
        QString text;
        QString done;
        if (run.secondDeviceMoves > 0 && lines.size() >= 3
            && chance(random) < run.secondDeviceMoves) {
            done = moveLines(lines, line);
            text = lines.join(u'\n');
            ++result.theirMoves;
        } else if (run.secondDeviceDeletesLines && holdsToken && chance(random) < 0.4) {
            done = QStringLiteral("deletes");
            ledger.changed(TokenLedger::there, id, was);
            lines.removeAt(line);
            text = lines.join(u'\n');
            for (const QString &word : words) {
                if (TokenLedger::isToken(word))
                    ledger.removed(TokenLedger::there, id, word, was, text, true);
            }
            ++result.theirDeletions;
        } else {
            const QString token = QStringLiteral("B-%1").arg(edit);
            done = QStringLiteral("adds %1 to").arg(token);
            ledger.changed(TokenLedger::there, id, was);
            lines[line] += u' ' + token;
            text = lines.join(u'\n');
            ledger.made(TokenLedger::there, id, token);
            ++result.theirEdits;
        }
        result.lostAnswerLinesTaken += taken.isEmpty() ? 0 : 1;
        there->updateNoteContent(id, text);
        ledger.typed(TokenLedger::there, text);
        if (tracing) {
            trace.append(
                QStringLiteral("%1: there %2 '%3'%4")
                    .arg(id, done, was,
                         taken.isEmpty() ? QString() : QStringLiteral(", a lost answer's")));
        }
        return true;
    };
    std::uniform_int_distribution<int> pickNote(0, run.notes - 1);
    std::uniform_int_distribution<int> pause(0, 1600);
    const auto typeHere = [&](const QString &id, int edit) {
        const Note *note = here->noteById(id);
        if (!note)
            return;
        if (run.hereShortensAndSplits || run.hereMoves > 0 || run.hereDeletes > 0) {
            editHere(id, note->content.value_or(QString()), edit);
        } else {
            const QString token = QStringLiteral("A-%1").arg(edit);
            here->updateNoteContent(id, note->content.value_or(QString()) + '\n' + token);
            typed[id].insert(token);
            if (run.removesTokens()) {
                ledger.made(TokenLedger::here, id, token);
                ledger.typed(TokenLedger::here, here->noteById(id)->content.value_or(""));
                ++result.appended;
            }
        }
        ++result.editsMade;
    };
    // The process of this computer ends while a save of it is out: quit (its bounded wait runs
    // out) or killed, before the save left, once the service has it, or once the service
    // applied it. The next start finds what reached the disk.
    const auto endMidSave = [&](int edit) {
        const QString id = ids.at(pickNote(random));
        typeHere(id, run.edits + edit); // tokens of their own, never typed again
        const int point = std::uniform_int_distribution<int>(0, 2)(random);
        const bool quits = chance(random) < 0.5;
        const int before = savesHere;
        if (point == 1)
            nextSaveHere = VersionedNotes::Fault::stallBeforeApply;
        else if (point == 2)
            nextSaveHere = VersionedNotes::Fault::stallAfterApply;
        here->requestFlushPendingSave();
        if (point > 0 && !relay.isRefusing())
            waitUntil([&] { return savesHere > before; }, std::chrono::seconds(2));
        nextSaveHere.reset();
        if (quits) {
            here->applicationWillTerminate(std::chrono::milliseconds(200));
            ++result.quits;
        } else {
            ++result.kills;
        }
        if (tracing)
            trace.append(QStringLiteral("%1: here %2 at point %3 of a save")
                             .arg(id, quits ? "quits" : "is killed")
                             .arg(point));
    };
    int offlineLeft = 0;
    for (int edit = 0; edit < run.edits; ++edit) {
        if (offlineLeft > 0 && --offlineLeft == 0)
            relay.setRefusing(false);
        if (offlineLeft == 0 && run.offlineRate > 0 && chance(random) < run.offlineRate) {
            offlineLeft = 1 + pick(5);
            relay.setRefusing(true);
            ++result.offlineSpells;
        }
        const QString id = ids.at(pickNote(random));
        typeHere(id, edit);
        if (run.alone) {
            // Nobody else writes.
        } else if (edit % run.secondDeviceEvery == 0 && run.removesTokens()) {
            if (editThere(id, edit))
                ++result.renamesMade;
        } else if (edit % run.secondDeviceEvery == 0) {
            const bool intoText = run.secondDeviceAppends || run.secondDeviceEditsLines;
            const QString other = intoText ? id : ids.at(pickNote(random));
            if (const Note *note = there->noteById(other)) {
                const QString token = QStringLiteral("B-%1").arg(edit);
                const QString content = note->content.value_or(QString());
                if (run.secondDeviceEditsLines) {
                    QStringList lines = content.split('\n');
                    const int line
                        = std::uniform_int_distribution<int>(0, int(lines.size()) - 1)(random);
                    lines[line] += ' ' + token;
                    there->updateNoteContent(other, lines.join('\n'));
                } else if (run.secondDeviceAppends) {
                    there->updateNoteContent(other, content + '\n' + token);
                } else {
                    there->updateNoteTitle(other, note->title + ' ' + token);
                }
                renamed[other].insert(token);
                ++result.renamesMade;
            }
        }
        settle(std::chrono::milliseconds(pause(random)));
        if (edit % 25 == 0) {
            here->syncNow();
            there->syncNow();
        }
        if (run.restartEvery > 0 && (edit + 1) % run.restartEvery == 0) {
            if (run.endsMidSave) {
                endMidSave(edit);
            } else {
                // Killed: no quit handler, no last write; what reached the disk is all there
                // is. (An edit reaches the disk within a turn of the event loop, which runs
                // here first.)
                QCoreApplication::processEvents();
            }
            here->teardown();
            // The kill comes once the disk has what was asked of it: the worker that writes the
            // files finishes its queue (a load waits behind every write). Without this, the old
            // worker of this one process could still write after the new store read the files,
            // which a killed process cannot do.
            await(here->cache()->load());
            here.reset();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            if (run.endsMidSave) {
                // A save of the ended process still waits for its answer in this one test
                // process; it ends with its time-out, as it would have with the process (left
                // alone, the network layer would send it again on the next connection).
                clock.advance(std::chrono::seconds(31));
                QCoreApplication::processEvents();
            }
            here = makeClient(QStringLiteral("u-1"));
            countToasts(here.get(), QStringLiteral("here"));
            [](WorkspaceStore *store) -> QCoro::Task<> {
                auto started = store->start();
                co_await std::move(started);
            }(here.get());
            // Clock time passes while it starts: a request of its first pass that the service
            // stalls on ends with its time-out, not with the patience of this run.
            for (int step = 0; step < 600 && (here->notes().isEmpty() || here->isSyncing()); ++step)
                settle(std::chrono::milliseconds(100));
            ++result.restarts;
            if (qEnvironmentVariableIsSet("VESKO_FAULT_RUN_TRACE")) {
                for (auto it = typed.cbegin(); it != typed.cend(); ++it) {
                    const Note *note = here->noteById(it.key());
                    const QStringList lines
                        = note ? note->content.value_or(QString()).split('\n') : QStringList();
                    for (const QString &token : *it) {
                        if (!lines.contains(token))
                            std::printf("after restart %d, %s lacks %s (pending %d, service %d)\n",
                                        result.restarts, qPrintable(it.key()), qPrintable(token),
                                        int(here->pendingSaves().contains(it.key())),
                                        int(notes.note(it.key())
                                                .value("content")
                                                .toString()
                                                .split('\n')
                                                .contains(token)));
                    }
                }
            }
        }
    }

    // The service recovers; both clients go on syncing and resending until nothing waits.
    failing = false;
    relay.setRefusing(false);
    for (int round = 0; round < 400; ++round) {
        here->syncNow();
        there->syncNow();
        settle(std::chrono::seconds(2));
        const bool quiet = here->pendingSaves().isEmpty() && here->inFlightSaves().isEmpty()
            && there->pendingSaves().isEmpty() && there->inFlightSaves().isEmpty()
            && !here->isSyncing() && !there->isSyncing();
        if (quiet) {
            result.settled = true;
            break;
        }
    }
    if (!result.settled) {
        result.unsettled = QStringLiteral("here: %1 pending, %2 in flight, syncing %3; "
                                          "there: %4 pending, %5 in flight, syncing %6")
                               .arg(here->pendingSaves().size())
                               .arg(here->inFlightSaves().size())
                               .arg(here->isSyncing())
                               .arg(there->pendingSaves().size())
                               .arg(there->inFlightSaves().size())
                               .arg(there->isSyncing());
    }

    // Every token is a word of the text (or of the title, for renames): found when it is there,
    // doubled for every time more.
    const auto countWords = [](const QString &text, QChar separator) {
        QHash<QString, int> counts;
        for (const QString &line : text.split(separator)) {
            for (const QString &word : line.split(' '))
                ++counts[word];
        }
        return counts;
    };
    const bool intoText = run.secondDeviceAppends || run.secondDeviceEditsLines;
    for (const QString &id : run.removesTokens() ? QStringList() : ids) {
        const QJsonObject kept = notes.note(id);
        const QHash<QString, int> inText = countWords(kept.value("content").toString(), '\n');
        const QHash<QString, int> inTitle = countWords(kept.value("title").toString(), '\n');
        for (const QString &token : typed.value(id)) {
            const int times = inText.value(token);
            result.editsFound += times > 0 ? 1 : 0;
            result.doubled += std::max(0, times - 1);
            if (times == 0)
                result.missing.append(id + u':' + token);
        }
        for (const QString &token : renamed.value(id)) {
            const int times = (intoText ? inText : inTitle).value(token);
            result.renamesFound += times > 0 ? 1 : 0;
            result.doubled += std::max(0, times - 1);
            if (times == 0)
                result.missing.append(id + u':' + token);
        }
    }
    const TokenLedger::Told told = TokenLedger::Told::of(result.toasts);
    result.linesReported = told.notKept;
    result.linesToCheck = told.toCheck;
    result.linesBack = told.back;
    // Claims that did not hold: where nobody else wrote, every toast; elsewhere, another device
    // named for a note it never sent a save of.
    if (run.alone) {
        for (auto it = result.toasts.cbegin(); it != result.toasts.cend(); ++it) {
            result.falseClaims += it.value();
            result.falseClaimTexts.append(it.key());
        }
        for (auto it = toastsByNote.cbegin(); tracing && it != toastsByNote.cend(); ++it) {
            std::printf("%s: told with nobody else writing\n", qPrintable(it.key()));
            for (const QString &event : std::as_const(trace)) {
                if (event.startsWith(it.key() + u':')
                    || event.contains(QLatin1String(" at point ")))
                    std::printf("  %s\n", qPrintable(event));
            }
        }
    } else {
        for (auto it = anotherDeviceHere.cbegin(); it != anotherDeviceHere.cend(); ++it) {
            if (savedThere.contains(it.key()))
                continue;
            result.falseClaims += it.value();
            result.falseClaimTexts.append(
                QStringLiteral("%1: another device named, which never saved it").arg(it.key()));
        }
    }
    for (const QString &id : run.removesTokens() ? ids : QStringList()) {
        const QString text = notes.note(id).value("content").toString();
        const FaultRunResult before = result;
        QStringList details;
        ledger.count(id, text, TokenLedger::Told::of(toastsByNote.value(id)), result, &details);
        const bool troubled = result.doubledLines != before.doubledLines
            || result.lostLines != before.lostLines
            || result.resurrectedLines != before.resurrectedLines;
        if (tracing && troubled) {
            std::printf("%s: %d doubled, %d lost, %d resurrected lines, %d untold, in:\n%s\n",
                        qPrintable(id), result.doubledLines - before.doubledLines,
                        result.lostLines - before.lostLines,
                        result.resurrectedLines - before.resurrectedLines,
                        result.untoldDoubled + result.untoldLost + result.untoldResurrected
                            - before.untoldDoubled - before.untoldLost - before.untoldResurrected,
                        qPrintable(text));
            std::printf("  (%s)\n", qPrintable(details.join(QStringLiteral("; "))));
            for (const QString &event : std::as_const(trace)) {
                if (event.startsWith(id + u':'))
                    std::printf("  %s\n", qPrintable(event));
            }
        }
    }
    result.faults = notes.faults();
    result.conflicts = notes.conflicts();
    result.requests = int(service.requests().size());
    here->teardown();
    there->teardown();
    here.reset();
    there.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    result.wallMilliseconds = wall.elapsed();
    return result;
}

} // namespace vesko::test
