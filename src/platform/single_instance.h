#pragma once

#include <QObject>
#include <QStringList>

class QLocalServer;
class QLocalSocket;

namespace vesko {

// One process per user. A later launch (a second click, the login item, a link with our scheme)
// hands its arguments to the running process and exits before it builds any GUI, so two
// processes never run two meeting coordinators and two recovery passes over one set of
// recordings.
//
// The socket lives in the private runtime folder (mode 0700) and accepts only this user. A
// start-up lock serialises launches that race each other: the first becomes the running process,
// the others wait until it listens and then hand over to it.
class SingleInstance : public QObject
{
    Q_OBJECT

public:
    enum class Role {
        // No other process runs: this one holds the start-up lock until listen().
        Primary,
        // The running process took the arguments: exit.
        Forwarded,
        // A process holds the socket or the lock but did not take the arguments in time.
        Unresponsive,
    };

    // Call before the application object exists; it uses no Qt event loop.
    static Role start(const QStringList &arguments, int timeoutMs = 3000);
    // The same hand-over for a program that only forwards and never runs the application itself
    // (the callback forwarder): Primary means that no process runs, and nothing is held.
    static Role forward(const QStringList &arguments, int timeoutMs = 3000);

    explicit SingleInstance(QObject *parent = nullptr);
    ~SingleInstance() override;

    // Serves later launches. Releases the start-up lock whatever the outcome.
    bool listen();

    static QString socketPath();

    // A hand-over is a few short arguments; anything longer is not a later launch of ours.
    static constexpr qsizetype maximumMessageSize = 16 * 1024;
    static constexpr int readTimeoutMs = 2000;

signals:
    // Emitted on the main thread for each later launch, with its arguments (without the program).
    void argumentsReceived(const QStringList &arguments);

private:
    void serve(QLocalSocket *socket);

    QLocalServer *m_server = nullptr;
};

} // namespace vesko
