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
#include "store/fault_injection_run.h"

#include <QGuiApplication>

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
// service's text once: none lost without the user being told, none doubled.
int intoText(bool edits, int count, int seeds, unsigned firstSeed)
{
    bool whole = true;
    for (const double rate : { 0.10, 0.30, 0.50 }) {
        int made = 0;
        int kept = 0;
        int doubled = 0;
        int reported = 0;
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
            reported += result.linesReported;
            unsettled += result.settled ? 0 : 1;
            for (auto it = result.toasts.cbegin(); it != result.toasts.cend(); ++it)
                told[it.key()] += it.value();
        }
        const int lost = made - kept;
        const int untold = std::max(0, lost - reported);
        std::printf("%s, %.0f %% of requests failing, %d seeds of %d edits: lines made %d, kept "
                    "%d, doubled %d, lost %d (of which the user was told %d, not told %d), "
                    "unsettled runs %d\n",
                    edits ? "the other device editing lines" : "both devices appending", rate * 100,
                    seeds, count, made, kept, doubled, lost, lost - untold, untold, unsettled);
        vesko::test::FaultRunResult toasts;
        toasts.toasts = told;
        printToasts(toasts);
        std::fflush(stdout);
        whole = whole && doubled == 0 && untold == 0 && unsettled == 0;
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
