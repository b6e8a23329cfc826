// The application as the end-to-end tests run it: the program itself, whose Info.json names the
// development service on loopback instead of the service this build is configured for.
#include "app/run_application.h"

#include <QtCore/qglobal.h>

int main(int argc, char *argv[])
{
    // Both Info.json resources are registered by now; the configured one goes, so that
    // ":/vesko/Info.json" is this program's own.
    Q_CLEANUP_RESOURCE(vesko_info);
    return vesko::runApplication(argc, argv);
}
