// The store against a service that fails one request in ten, while a second device edits the
// same notes: every edit of both must be in the service's notes once the service recovers.
//
//     store_fault_bench [edits] [fault rate] [seed]
#include "store/fault_injection_run.h"

#include <QGuiApplication>

#include <cstdio>
#include <cstdlib>

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication application(argc, argv);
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
    const bool whole = result.settled && result.editsFound == result.editsMade
        && result.renamesFound == result.renamesMade;
    return whole ? 0 : 1;
}
