// A stand-in for a launch of the application: claims the single instance the way main() does and,
// when it runs first, prints every hand-over it receives. Driven by single_instance_tests.
#include "platform/single_instance.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>

#include <cstdio>

int main(int argc, char *argv[])
{
    QStringList arguments;
    for (int i = 1; i < argc; ++i)
        arguments.append(QString::fromLocal8Bit(argv[i]));
    const int timeoutMs = qEnvironmentVariableIntValue("VESKO_PROBE_TIMEOUT_MS");

    const auto role = vesko::SingleInstance::start(arguments, timeoutMs > 0 ? timeoutMs : 3000);
    if (role == vesko::SingleInstance::Role::Forwarded) {
        std::printf("role:forwarded\n");
        return 0;
    }
    if (role == vesko::SingleInstance::Role::Unresponsive) {
        std::printf("role:unresponsive\n");
        return 1;
    }

    QCoreApplication application(argc, argv);
    vesko::SingleInstance instance;
    QObject::connect(&instance, &vesko::SingleInstance::argumentsReceived,
                     [](const QStringList &received) {
                         const QByteArray json = QJsonDocument(QJsonArray::fromStringList(received))
                                                     .toJson(QJsonDocument::Compact);
                         std::printf("received:%s\n", json.constData());
                         std::fflush(stdout);
                     });
    const bool listening = instance.listen();
    std::printf("role:primary\n%s\n", listening ? "listening" : "not-listening");
    std::fflush(stdout);
    return QCoreApplication::exec();
}
