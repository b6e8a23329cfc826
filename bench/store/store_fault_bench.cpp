// The store against a service that fails one request in ten, while a second device edits the
// same notes: every edit of both must be in the service's notes once the service recovers.
//
//     store_fault_bench [edits] [fault rate] [seed]
//         one run; the second device renames the notes this one types into
//     store_fault_bench --restarts [seeds] [edits]
//         this computer's process is killed and started again every 50 edits, over several seeds
//     store_fault_bench --appending [edits] [seeds] [first seed]
//         the second device appends lines to the text of the notes this one types into, at
//         10, 30 and 50 % faults over several seeds
//     store_fault_bench --editing [edits] [seeds] [first seed]
//         the same, the second device editing lines of that text instead of appending
//     store_fault_bench --shortening [edits] [seeds] [first seed] [fault %]
//         this computer appends lines, shortens them (drops a word) and splits them in two, the
//         second device adds words to lines, the lines of a save whose answer was lost first,
//         at 10, 30 and 50 % faults (or the one given) over several seeds: what became of every
//         word either made (kept once, doubled, lost, removed yet back) and what the users were
//         told; it fails when a trouble went untold or a run did not settle
//         (VESKO_FAULT_RUN_TRACE=1 shows the notes in trouble with what happened to them)
//     store_fault_bench --deleting [edits] [seeds] [first seed] [fault %]
//         the same, this computer appending lines, the second device adding words to lines and
//         deleting lines
//     store_fault_bench --mixed [edits] [seeds] [first seed] [fault %]
//         the same, both: lines shortened, split, edited and deleted
//     store_fault_bench --moving-here [edits] [seeds] [first seed] [fault %]
//         the same, this computer appending lines and moving lines and blocks of lines about,
//         the other device editing, deleting and moving them
//     store_fault_bench --moving-there [edits] [seeds] [first seed] [fault %]
//         the same, the other device moving lines and blocks about and editing them, this computer
//         shortening, splitting, deleting and moving them
//     store_fault_bench --unsure [edits] [seeds] [first seed] [fault %] [alone | beside]
//         saves whose fate is unknown and saves that never left: this computer's process quits
//         or is killed in the middle of a save every 25 edits (before it leaves, once the service
//         has it, once the service applied it) and loses its network now and then, at 10, 30 and
//         50 % faults (or the one given) over several seeds; once with nobody else writing, once
//         with the other device editing and deleting lines. It prints the lines kept, doubled,
//         lost and what the users were told, and fails when a trouble went untold, a toast
//         claimed what did not happen (any toast with nobody else writing, another device named
//         for a note no other device saved), or a run did not settle
//
// In the runs that judge tokens (--shortening, --deleting, --mixed, --moving-*, --unsure), every
// count a merge's toast gives is judged against that merge: the service's copy it met and the
// text it made (see `TokenLedger::judge`); a count above or below what the result holds is a
// false claim, and fails the run. They print the largest the file of this computer's unsent edits
// grew.
#include "store/fault_injection_run.h"

#include <QGuiApplication>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

void printToasts(const vesko::test::FaultRunResult &result)
{
    if (result.toasts.isEmpty())
        std::printf("  told: nothing\n");
    for (auto it = result.toasts.cbegin(); it != result.toasts.cend(); ++it)
        std::printf("  told %d times: \"%s\"\n", it.value(), it.key().toUtf8().constData());
}

int restarts(int seeds, int edits)
{
    int made = 0;
    int found = 0;
    bool settled = true;
    for (int i = 0; i < seeds; ++i) {
        vesko::test::FaultRun run;
        run.edits = edits;
        run.restartEvery = 50;
        run.seed = 20260311 + unsigned(i);
        const vesko::test::FaultRunResult result = vesko::test::runFaultInjection(run);
        std::printf("seed %u: %d restarts, edits made %d, found %d; renames made %d, found %d; "
                    "%d faults, settled %s, %.1f s\n",
                    run.seed, result.restarts, result.editsMade, result.editsFound,
                    result.renamesMade, result.renamesFound, result.faults,
                    result.settled ? "yes" : "no", result.wallMilliseconds / 1000.0);
        if (!result.missing.isEmpty())
            std::printf("  not found: %s\n", result.missing.join(u' ').toUtf8().constData());
        made += result.editsMade;
        found += result.editsFound;
        settled = settled && result.settled && result.renamesFound == result.renamesMade;
    }
    std::printf("%d seeds, a restart every 50 edits, 10 %% of requests failing: edits made %d, "
                "found %d\n",
                seeds, made, found);
    return settled && found == made ? 0 : 1;
}

// Both devices write into the same notes' text: this one appends lines, the other appends
// lines too or edits the lines it holds. Every token typed on either device must be in the
// service's text once: none lost or doubled without the user being told.
int intoText(bool edits, int count, int seeds, unsigned firstSeed)
{
    bool whole = true;
    for (const double rate : { 0.10, 0.30, 0.50 }) {
        int made = 0;
        int kept = 0;
        int doubled = 0;
        int reported = 0;
        int toCheck = 0;
        int untoldDoubled = 0;
        int unsettled = 0;
        QMap<QString, int> told;
        for (int i = 0; i < seeds; ++i) {
            vesko::test::FaultRun run;
            run.edits = count;
            run.seed = firstSeed + unsigned(i);
            run.faultRate = rate;
            run.secondDeviceAppends = !edits;
            run.secondDeviceEditsLines = edits;
            run.secondDeviceEvery = 2;
            const vesko::test::FaultRunResult result = vesko::test::runFaultInjection(run);
            const int lost
                = result.editsMade - result.editsFound + result.renamesMade - result.renamesFound;
            std::printf("  %.0f %%, seed %u: lines here %d, kept %d; there %d, kept %d; lost %d, "
                        "doubled %d, reported not kept %d; %d faults, %d conflicts, settled %s, "
                        "%.1f s\n",
                        rate * 100, run.seed, result.editsMade, result.editsFound,
                        result.renamesMade, result.renamesFound, lost, result.doubled,
                        result.linesReported, result.faults, result.conflicts,
                        result.settled ? "yes" : "no", result.wallMilliseconds / 1000.0);
            if (!result.missing.isEmpty())
                std::printf("    not found: %s\n", result.missing.join(u' ').toUtf8().constData());
            made += result.editsMade + result.renamesMade;
            kept += result.editsFound + result.renamesFound;
            doubled += result.doubled;
            // A line is there twice only where the user was told to check lines.
            toCheck += result.linesToCheck;
            untoldDoubled += std::max(0, result.doubled - result.linesToCheck);
            reported += result.linesReported;
            unsettled += result.settled ? 0 : 1;
            for (auto it = result.toasts.cbegin(); it != result.toasts.cend(); ++it)
                told[it.key()] += it.value();
        }
        const int lost = made - kept;
        const int untold = std::max(0, lost - reported);
        std::printf("%s, %.0f %% of requests failing, %d seeds of %d edits: lines made %d, kept "
                    "%d, doubled %d (the toasts said %d lines to check, not told %d), lost %d (of "
                    "which the user was told %d, not told %d), unsettled runs %d\n",
                    edits ? "the other device editing lines" : "both devices appending", rate * 100,
                    seeds, count, made, kept, doubled, toCheck, untoldDoubled, lost, lost - untold,
                    untold, unsettled);
        vesko::test::FaultRunResult toasts;
        toasts.toasts = told;
        printToasts(toasts);
        std::fflush(stdout);
        whole = whole && untoldDoubled == 0 && untold == 0 && unsettled == 0;
    }
    return whole ? 0 : 1;
}

// What the toasts of a run said, by kind: merged with nothing to say, some of the other side's
// lines not kept (or its change of the text undone), lines to check (both versions kept).
struct ToastKinds
{
    int merged = 0;
    int notKept = 0;
    int toCheck = 0;
    int other = 0;

    void add(const QMap<QString, int> &toasts)
    {
        for (auto it = toasts.cbegin(); it != toasts.cend(); ++it) {
            const QString &text = it.key();
            const bool kept = text.contains(QLatin1String("your version was kept"));
            const bool check = text.contains(QLatin1String("to check"));
            notKept += kept ? it.value() : 0;
            toCheck += check ? it.value() : 0;
            if (!kept && !check)
                (text.endsWith(QLatin1String("Changes merged.")) ? merged : other) += it.value();
        }
    }
};

// The runs where sides take away what was made: this computer shortens and splits lines of its
// own, the other device deletes lines, or both. Every token either side made is there once or,
// removed by a side, gone; or the user was told.
int judged(const char *mode, int count, int seeds, unsigned firstSeed, double onlyRate)
{
    using Result = vesko::test::FaultRunResult;
    const bool movingHere = std::strcmp(mode, "--moving-here") == 0;
    const bool movingThere = std::strcmp(mode, "--moving-there") == 0;
    const bool shortens = movingThere || (!movingHere && std::strcmp(mode, "--deleting") != 0);
    const bool deletes = movingHere || (!movingThere && std::strcmp(mode, "--shortening") != 0);
    const char *what = movingHere ? "this computer appending lines and moving lines and blocks, "
                                    "the other device editing, deleting and moving them"
        : movingThere ? "the other device moving lines and blocks and editing them, this "
                        "computer shortening, splitting, deleting and moving them"
        : !deletes    ? "this computer shortening and splitting lines, the other device "
                        "editing them"
        : !shortens   ? "this computer appending lines, the other device editing and "
                        "deleting them"
                      : "this computer shortening and splitting lines, the other device "
                        "editing and deleting them";
    bool whole = true;
    for (const double rate : { 0.10, 0.30, 0.50 }) {
        if (onlyRate > 0 && std::abs(rate - onlyRate) > 1e-9)
            continue;
        Result sum;
        ToastKinds kinds;
        int unsettled = 0;
        const auto add = [](Result::Tokens &into, const Result::Tokens &tokens) {
            into.made += tokens.made;
            into.keptOnce += tokens.keptOnce;
            into.doubled += tokens.doubled;
            into.lost += tokens.lost;
            into.removed += tokens.removed;
            into.resurrected += tokens.resurrected;
        };
        for (int i = 0; i < seeds; ++i) {
            vesko::test::FaultRun run;
            run.edits = count;
            run.seed = firstSeed + unsigned(i);
            run.faultRate = rate;
            run.hereShortensAndSplits = shortens;
            run.secondDeviceDeletesLines = deletes;
            run.secondDeviceEvery = 2;
            if (movingHere) {
                run.hereMoves = 0.35;
                run.secondDeviceMoves = 0.25;
            } else if (movingThere) {
                run.secondDeviceMoves = 0.6;
                run.hereMoves = 0.15;
                run.hereDeletes = 0.15;
            }
            const Result result = vesko::test::runFaultInjection(run);
            ToastKinds told;
            told.add(result.toasts);
            Result::Tokens tokens;
            add(tokens, result.tokensHere);
            add(tokens, result.tokensThere);
            std::printf(
                "  %s %.0f %% seed %u: here appended %d, shortened %d, split %d, moved %d, "
                "deleted %d; there edited %d, deleted %d, moved %d, of a lost answer %d; "
                "tokens made %d (here %d), "
                "removed %d, kept once %d, doubled %d, lost %d, resurrected %d; lines "
                "doubled %d, lost %d, resurrected %d; toasts merged %d, not kept %d, to "
                "check %d, other %d; lines said not kept %d, to check %d, back %d; "
                "untold doubled %d, lost %d, resurrected %d; toasts judged %d, false claims "
                "%d; pending file at most %lld bytes; faults %d, conflicts %d, settled %s, "
                "%.1f s\n",
                mode + 2, rate * 100, run.seed, result.appended, result.shortened, result.split,
                result.hereMoved, result.hereDeleted, result.theirEdits, result.theirDeletions,
                result.theirMoves, result.lostAnswerLinesTaken, tokens.made, result.tokensHere.made,
                tokens.removed, tokens.keptOnce, tokens.doubled, tokens.lost, tokens.resurrected,
                result.doubledLines, result.lostLines, result.resurrectedLines, told.merged,
                told.notKept, told.toCheck, told.other, result.linesReported, result.linesToCheck,
                result.linesBack, result.untoldDoubled, result.untoldLost, result.untoldResurrected,
                result.toastsJudged, result.falseClaims,
                static_cast<long long>(result.pendingFileMost), result.faults, result.conflicts,
                result.settled ? "yes" : "no", result.wallMilliseconds / 1000.0);
            if (!result.settled)
                std::printf("    unsettled: %s\n", result.unsettled.toUtf8().constData());
            for (const QString &claim : result.falseClaimTexts)
                std::printf("    false claim: %s\n", claim.toUtf8().constData());
            std::fflush(stdout);
            add(sum.tokensHere, result.tokensHere);
            add(sum.tokensThere, result.tokensThere);
            sum.appended += result.appended;
            sum.shortened += result.shortened;
            sum.split += result.split;
            sum.theirEdits += result.theirEdits;
            sum.theirDeletions += result.theirDeletions;
            sum.theirMoves += result.theirMoves;
            sum.hereMoved += result.hereMoved;
            sum.hereDeleted += result.hereDeleted;
            sum.lostAnswerLinesTaken += result.lostAnswerLinesTaken;
            sum.doubledLines += result.doubledLines;
            sum.lostLines += result.lostLines;
            sum.resurrectedLines += result.resurrectedLines;
            sum.linesReported += result.linesReported;
            sum.linesToCheck += result.linesToCheck;
            sum.linesBack += result.linesBack;
            sum.untoldDoubled += result.untoldDoubled;
            sum.untoldLost += result.untoldLost;
            sum.untoldResurrected += result.untoldResurrected;
            sum.toastsJudged += result.toastsJudged;
            sum.falseClaims += result.falseClaims;
            sum.pendingFileMost = std::max(sum.pendingFileMost, result.pendingFileMost);
            unsettled += result.settled ? 0 : 1;
            kinds.add(result.toasts);
        }
        const Result::Tokens &a = sum.tokensHere;
        const Result::Tokens &b = sum.tokensThere;
        std::printf(
            "%s, %.0f %% of requests failing, %d seeds of %d edits:\n"
            "  here %d lines appended, %d shortened, %d split, %d moves, %d deleted; there %d "
            "lines edited, %d deleted, %d moves, %d of them lines of a save whose answer was "
            "lost\n"
            "  tokens made %d here + %d there, removed %d; kept once %d, doubled %d, lost %d, "
            "removed yet back %d\n"
            "  lines doubled %d, lost %d, removed yet back %d\n"
            "  told: %d times \"Changes merged.\" alone, %d times your version kept (%d lines "
            "not kept, %d deleted lines back), %d times lines to check (%d lines), %d other "
            "toasts\n"
            "  not told: doubled %d, lost %d, back %d lines; toasts judged %d, false claims "
            "%d; unsettled runs %d\n"
            "  the file of unsent edits at most %lld bytes\n",
            what, rate * 100, seeds, count, sum.appended, sum.shortened, sum.split, sum.hereMoved,
            sum.hereDeleted, sum.theirEdits, sum.theirDeletions, sum.theirMoves,
            sum.lostAnswerLinesTaken, a.made, b.made, a.removed + b.removed,
            a.keptOnce + b.keptOnce, a.doubled + b.doubled, a.lost + b.lost,
            a.resurrected + b.resurrected, sum.doubledLines, sum.lostLines, sum.resurrectedLines,
            kinds.merged, kinds.notKept, sum.linesReported, sum.linesBack, kinds.toCheck,
            sum.linesToCheck, kinds.other, sum.untoldDoubled, sum.untoldLost, sum.untoldResurrected,
            sum.toastsJudged, sum.falseClaims, unsettled,
            static_cast<long long>(sum.pendingFileMost));
        std::fflush(stdout);
        whole = whole && sum.untoldDoubled == 0 && sum.untoldLost == 0 && sum.untoldResurrected == 0
            && sum.falseClaims == 0 && unsettled == 0;
    }
    return whole ? 0 : 1;
}

// Saves of unknown fate and saves that never left: the process of this computer ends mid-save
// every 25 edits and it loses its network now and then, alone and beside the other device.
int unsure(int count, int seeds, unsigned firstSeed, double onlyRate, const char *onlyMode)
{
    using Result = vesko::test::FaultRunResult;
    bool whole = true;
    for (const double rate : { 0.10, 0.30, 0.50 }) {
        if (onlyRate > 0 && std::abs(rate - onlyRate) > 1e-9)
            continue;
        for (const bool alone : { true, false }) {
            if (onlyMode && std::strcmp(onlyMode, alone ? "alone" : "beside") != 0)
                continue;
            Result sum;
            ToastKinds kinds;
            int unsettled = 0;
            QStringList claims;
            for (int i = 0; i < seeds; ++i) {
                vesko::test::FaultRun run;
                run.edits = count;
                run.seed = firstSeed + unsigned(i);
                run.faultRate = rate;
                run.hereShortensAndSplits = true;
                run.secondDeviceDeletesLines = !alone;
                run.secondDeviceEvery = 2;
                run.alone = alone;
                run.restartEvery = 25;
                run.endsMidSave = true;
                run.offlineRate = 0.05;
                const Result result = vesko::test::runFaultInjection(run);
                ToastKinds told;
                told.add(result.toasts);
                const Result::Tokens &a = result.tokensHere;
                const Result::Tokens &b = result.tokensThere;
                std::printf(
                    "  %s %.0f %% seed %u: %d quits, %d kills mid-save, %d times "
                    "offline; tokens made %d, removed %d, kept once %d, doubled %d, "
                    "lost %d, back %d; lines doubled %d, lost %d, back %d; toasts "
                    "merged %d, not kept %d, to check %d, other %d; untold %d; false "
                    "claims %d of %d toasts judged; pending file at most %lld bytes; "
                    "faults %d, conflicts %d, settled %s, %.1f s\n",
                    alone ? "alone" : "beside the other device", rate * 100, run.seed, result.quits,
                    result.kills, result.offlineSpells, a.made + b.made, a.removed + b.removed,
                    a.keptOnce + b.keptOnce, a.doubled + b.doubled, a.lost + b.lost,
                    a.resurrected + b.resurrected, result.doubledLines, result.lostLines,
                    result.resurrectedLines, told.merged, told.notKept, told.toCheck, told.other,
                    result.untoldDoubled + result.untoldLost + result.untoldResurrected,
                    result.falseClaims, result.toastsJudged,
                    static_cast<long long>(result.pendingFileMost), result.faults, result.conflicts,
                    result.settled ? "yes" : "no", result.wallMilliseconds / 1000.0);
                if (!result.settled)
                    std::printf("    unsettled: %s\n", result.unsettled.toUtf8().constData());
                for (const QString &claim : result.falseClaimTexts)
                    std::printf("    false claim: %s\n", claim.toUtf8().constData());
                std::fflush(stdout);
                for (const Result::Tokens *tokens : { &a, &b }) {
                    sum.tokensHere.made += tokens->made;
                    sum.tokensHere.keptOnce += tokens->keptOnce;
                    sum.tokensHere.doubled += tokens->doubled;
                    sum.tokensHere.lost += tokens->lost;
                    sum.tokensHere.removed += tokens->removed;
                    sum.tokensHere.resurrected += tokens->resurrected;
                }
                sum.quits += result.quits;
                sum.kills += result.kills;
                sum.offlineSpells += result.offlineSpells;
                sum.doubledLines += result.doubledLines;
                sum.lostLines += result.lostLines;
                sum.resurrectedLines += result.resurrectedLines;
                sum.linesReported += result.linesReported;
                sum.linesToCheck += result.linesToCheck;
                sum.linesBack += result.linesBack;
                sum.untoldDoubled += result.untoldDoubled;
                sum.untoldLost += result.untoldLost;
                sum.untoldResurrected += result.untoldResurrected;
                sum.falseClaims += result.falseClaims;
                sum.toastsJudged += result.toastsJudged;
                sum.pendingFileMost = std::max(sum.pendingFileMost, result.pendingFileMost);
                claims += result.falseClaimTexts;
                unsettled += result.settled ? 0 : 1;
                kinds.add(result.toasts);
            }
            const Result::Tokens &t = sum.tokensHere;
            std::printf(
                "%s, %.0f %% of requests failing, %d seeds of %d edits, %d quits and %d kills "
                "mid-save, %d times offline:\n"
                "  tokens made %d, removed %d; kept once %d, doubled %d, lost %d, removed yet "
                "back %d\n"
                "  lines doubled %d, lost %d, removed yet back %d\n"
                "  told: %d times \"Changes merged.\" alone, %d times your version kept (%d lines "
                "not kept, %d deleted lines back), %d times lines to check (%d lines), %d other "
                "toasts\n"
                "  not told: doubled %d, lost %d, back %d lines; false claims %d (toasts "
                "judged %d); unsettled runs %d\n"
                "  the file of unsent edits at most %lld bytes\n",
                alone ? "this computer alone"
                      : "beside the other device editing and deleting lines",
                rate * 100, seeds, count, sum.quits, sum.kills, sum.offlineSpells, t.made,
                t.removed, t.keptOnce, t.doubled, t.lost, t.resurrected, sum.doubledLines,
                sum.lostLines, sum.resurrectedLines, kinds.merged, kinds.notKept, sum.linesReported,
                sum.linesBack, kinds.toCheck, sum.linesToCheck, kinds.other, sum.untoldDoubled,
                sum.untoldLost, sum.untoldResurrected, sum.falseClaims, sum.toastsJudged, unsettled,
                static_cast<long long>(sum.pendingFileMost));
            std::fflush(stdout);
            whole = whole && sum.untoldDoubled == 0 && sum.untoldLost == 0
                && sum.untoldResurrected == 0 && sum.falseClaims == 0 && unsettled == 0;
        }
    }
    return whole ? 0 : 1;
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication application(argc, argv);
    if (argc > 1 && std::strcmp(argv[1], "--restarts") == 0)
        return restarts(argc > 2 ? std::atoi(argv[2]) : 10, argc > 3 ? std::atoi(argv[3]) : 500);
    if (argc > 1
        && (std::strcmp(argv[1], "--shortening") == 0 || std::strcmp(argv[1], "--deleting") == 0
            || std::strcmp(argv[1], "--mixed") == 0 || std::strcmp(argv[1], "--moving-here") == 0
            || std::strcmp(argv[1], "--moving-there") == 0))
        return judged(argv[1], argc > 2 ? std::atoi(argv[2]) : 300,
                      argc > 3 ? std::atoi(argv[3]) : 10,
                      argc > 4 ? unsigned(std::strtoul(argv[4], nullptr, 10)) : 20260311,
                      argc > 5 ? std::atof(argv[5]) / 100 : 0);
    if (argc > 1 && std::strcmp(argv[1], "--unsure") == 0)
        return unsure(argc > 2 ? std::atoi(argv[2]) : 300, argc > 3 ? std::atoi(argv[3]) : 10,
                      argc > 4 ? unsigned(std::strtoul(argv[4], nullptr, 10)) : 20260311,
                      argc > 5 ? std::atof(argv[5]) / 100 : 0, argc > 6 ? argv[6] : nullptr);
    const bool appending = argc > 1 && std::strcmp(argv[1], "--appending") == 0;
    if (appending || (argc > 1 && std::strcmp(argv[1], "--editing") == 0))
        return intoText(!appending, argc > 2 ? std::atoi(argv[2]) : 300,
                        argc > 3 ? std::atoi(argv[3]) : 10,
                        argc > 4 ? unsigned(std::strtoul(argv[4], nullptr, 10)) : 20260311);
    vesko::test::FaultRun run;
    if (argc > 1)
        run.edits = std::atoi(argv[1]);
    if (argc > 2)
        run.faultRate = std::atof(argv[2]);
    if (argc > 3)
        run.seed = unsigned(std::strtoul(argv[3], nullptr, 10));
    const vesko::test::FaultRunResult result = vesko::test::runFaultInjection(run);
    std::printf("%d edits over %d notes, %.0f %% of requests failing, second device renaming:\n",
                run.edits, run.notes, run.faultRate * 100);
    std::printf("  edits made %d, found %d\n", result.editsMade, result.editsFound);
    std::printf("  renames made %d, found %d\n", result.renamesMade, result.renamesFound);
    std::printf("  %d requests, %d faults injected, %d conflicts answered, settled %s, %.1f s\n",
                result.requests, result.faults, result.conflicts, result.settled ? "yes" : "no",
                result.wallMilliseconds / 1000.0);
    printToasts(result);
    const bool whole = result.settled && result.editsFound == result.editsMade
        && result.renamesFound == result.renamesMade;
    return whole ? 0 : 1;
}
