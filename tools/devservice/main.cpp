/*
 * Runs a local server process from the command line: it reads the options, loads the seed fixture,
 * fills in the service's options, starts listening and enters the event loop. The values are
 * checked before the service is built, so one that fails a check ends the process with a message
 * on stderr and exit code 2. Once the service listens, stdout carries its address and the issued
 * codes, both written through printLine. The service lives on main's stack and takes over the
 * loaded fixture.
 */
#include "dev_service.h"
#include "seed_fixture.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDate>
#include <QFile>
#include <QJsonDocument>

#include <cstdio>

using namespace vesko::devservice;

namespace {

// Scripts read stdout line by line, so every line is flushed as soon as it is written.
void printLine(const QString &line)
{
    // The temporary byte array behind qPrintable lives until the end of the full expression, which
    // is long enough for fputs. fputs adds no newline of its own.
    std::fputs(qPrintable(line + QLatin1Char('\n')), stdout);
    std::fflush(stdout);
}

// Returns the exit code, so main can report a problem and leave in one statement.
int fail(const QString &message)
{
    std::fprintf(stderr, "vesko-devservice: %s\n", qPrintable(message));
    return 2;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("vesko-devservice"));

    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("The local development service of Vesko: the account service's endpoints on "
                       "127.0.0.1, with state kept in memory. Not part of the product."));
    parser.addHelpOption();
    const QCommandLineOption portOption(QStringLiteral("port"),
                                        QStringLiteral("Port to listen on (0: any free port)."),
                                        QStringLiteral("N"), QStringLiteral("0"));
    const QCommandLineOption fixtureOption(
        QStringLiteral("fixture"), QStringLiteral("Seed fixture (default: the built-in seed)."),
        QStringLiteral("PATH"), SeedFixture::builtInPath());
    const QCommandLineOption delayOption(
        QStringLiteral("processing-delay-ms"),
        QStringLiteral("How long processing a recording or writing a summary takes."),
        QStringLiteral("N"), QStringLiteral("3000"));
    const QCommandLineOption failUploadsOption(
        QStringLiteral("fail-uploads"),
        QStringLiteral("Fail every recording upload once processed (the note turns failed)."));
    const QCommandLineOption dictationOption(
        QStringLiteral("dictation-provider"),
        QStringLiteral("Speech-to-text protocol of dictation grants: soniox or assemblyai."),
        QStringLiteral("NAME"), QStringLiteral("soniox"));
    const QCommandLineOption agentDelayOption(
        QStringLiteral("agent-delay-ms"),
        QStringLiteral("The gap between the Act agent's streamed events."), QStringLiteral("N"),
        QStringLiteral("700"));
    const QCommandLineOption connectorsOption(
        QStringLiteral("connectors-fixture"),
        QStringLiteral("Connections every account starts with (fixtures/connectors.json)."),
        QStringLiteral("PATH"));
    const QCommandLineOption noSavedChatsOption(
        QStringLiteral("no-saved-chats"),
        QStringLiteral("Start every account without the saved Ask chats of the fixture."));
    const QCommandLineOption actToolsOption(
        QStringLiteral("act-tools"),
        QStringLiteral(
            "Start every user with a Linear, a read-only Jira and a Slack to reconnect."));
    const QCommandLineOption noActThreadOption(
        QStringLiteral("no-act-thread"),
        QStringLiteral("Start every user with an empty Act thread, without the sample history."));
    parser.addOptions({ portOption, fixtureOption, delayOption, failUploadsOption, dictationOption,
                        agentDelayOption, connectorsOption, noSavedChatsOption, actToolsOption,
                        noActThreadOption });
    // Ends the program itself on --help, an unknown option or an option without its value, so the
    // code below sees a well-formed command line.
    parser.process(app);

    bool portOk = false;
    // toUInt clears portOk for text, an empty value or a negative number. 70000 converts without
    // trouble, so the range test has to refuse it; the quint16 cast at listen() would otherwise
    // turn it into 4464.
    const uint port = parser.value(portOption).toUInt(&portOk);
    if (!portOk || port > 65535)
        return fail(QStringLiteral("--port takes a number from 0 to 65535"));
    bool delayOk = false;
    // Zero is accepted. The sign test stops -1, and delayOk stops a number too large for an int,
    // such as 3000000000.
    const int delay = parser.value(delayOption).toInt(&delayOk);
    if (!delayOk || delay < 0)
        return fail(QStringLiteral("--processing-delay-ms takes a number of milliseconds"));

    bool agentDelayOk = false;
    const int agentDelay = parser.value(agentDelayOption).toInt(&agentDelayOk);
    if (!agentDelayOk || agentDelay < 0)
        return fail(QStringLiteral("--agent-delay-ms takes a number of milliseconds"));

    const QString dictationProvider = parser.value(dictationOption);
    if (dictationProvider != QLatin1String("soniox")
        && dictationProvider != QLatin1String("assemblyai"))
        return fail(QStringLiteral("--dictation-provider takes soniox or assemblyai"));

    QString error;
    // load() fills error on each path that returns nothing, so fail(error) has a text to print.
    // Today's date is passed in because the fixture's dates are moved to suit it.
    auto fixture = SeedFixture::load(parser.value(fixtureOption), QDate::currentDate(), &error);
    if (!fixture)
        return fail(error);

    DevService::Options options;
    options.processingDelayMs = delay;
    options.failUploads = parser.isSet(failUploadsOption);
    options.dictationProvider = dictationProvider;
    options.agentDelayMs = agentDelay;
    if (parser.isSet(connectorsOption)) {
        QFile file(parser.value(connectorsOption));
        // A fixture is a few kilobytes; anything near this size is not one.
        constexpr qint64 limit = 1 << 20;
        // The limit is 1048576 bytes, and a file of exactly that size still passes. The size is
        // checked before reading, and read(limit) caps the amount even if the file grows in
        // between.
        if (!file.open(QIODevice::ReadOnly) || file.size() > limit)
            return fail(QStringLiteral("cannot read %1").arg(file.fileName()));
        const QJsonDocument document = QJsonDocument::fromJson(file.read(limit));
        // Text that does not parse gives a null document, which is not an object either, so broken
        // JSON and a top-level array both end here.
        if (!document.isObject())
            return fail(QStringLiteral("%1 is not a JSON object").arg(file.fileName()));
        options.connectorsSeed = document.object();
    }
    // The option is worded as a negative, so the saved chats are seeded unless it is given; the
    // Act thread below works the same way.
    options.seedAskChats = !parser.isSet(noSavedChatsOption);
    options.actTools = parser.isSet(actToolsOption);
    options.seedActThread = !parser.isSet(noActThreadOption);
    DevService service(std::move(*fixture), options);
    // Connected before listen(), so the handler is in place by the time a client can reach the
    // service.
    QObject::connect(&service, &DevService::codeIssued,
                     [](const QString &email, const QString &code) {
                         // Both values are filled in by one arg call, so an address that contains
                         // "%2" is printed as it stands; chained calls would put the code inside
                         // it.
                         printLine(QStringLiteral("code for %1: %2").arg(email, code));
                     });
    if (!service.listen(quint16(port)))
        return fail(QStringLiteral("cannot listen on 127.0.0.1:%1: %2")
                        .arg(port)
                        .arg(service.errorString()));
    // Prints the port the service reports, not the one asked for: with --port 0 the requested
    // number tells a script nothing about where to connect.
    printLine(QStringLiteral("listening on http://127.0.0.1:%1").arg(service.port()));
    return app.exec();
}
