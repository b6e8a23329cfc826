// Imports one audio file for the account "u-1" against the given service and keeps running until
// the process is killed; the fault test kills it with SIGKILL while the upload runs.
//
//     import_crash_helper <support folder> <temporary folder> <service URL> <file>
#include "platform/app_paths.h"
#include "platform/user_defaults.h"
#include "recorder/unsent_imports.h"
#include "store/workspace_store.h"

#include <QGuiApplication>
#include <QTimer>

#include <cstdio>
#include <memory>

using namespace vesko;

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    if (argc != 5) {
        std::fprintf(stderr, "usage: import_crash_helper <support> <tmp> <service URL> <file>\n");
        return 1;
    }
    AppPaths::setRootsForTesting(QString::fromLocal8Bit(argv[1]), QString::fromLocal8Bit(argv[2]));
    UserDefaults defaults(QString::fromLocal8Bit(argv[2]) + QStringLiteral("/defaults.ini"));
    VeskoUser user;
    user.id = QStringLiteral("u-1");
    user.email = QStringLiteral("ada@example.com");
    WorkspaceStore::Environment environment;
    environment.defaults = &defaults;
    WorkspaceStore store(user, QStringLiteral("secret-token"),
                         APIConfiguration { QUrl(QString::fromLocal8Bit(argv[3])) }, environment);
    const QString file = QString::fromLocal8Bit(argv[4]);
    QTimer::singleShot(0, &app, [&] {
        UnsentImports::of(&store)->importAudio(
            file,
            TemplateChoice { QStringLiteral("meeting-minutes"),
                             QStringLiteral("Meeting Minutes") });
    });
    return app.exec();
}
