#pragma once

#include <QObject>

#include <atomic>

namespace vesko {

// Whether this computer has a network at all, as the system's reachability service sees it:
// NetworkManager over D-Bus, else GLib's network monitor. Qt on Linux reports a missing network
// as a host that cannot be found or a connection that is refused; with this, such failures read
// as offline. Where no backend loads, the state stays unknown and the error kinds decide alone.
class NetworkReachability : public QObject
{
    Q_OBJECT
public:
    enum class State { Unknown, Online, Offline };
    Q_ENUM(State)

    // The process's one instance, made at first use on the thread of the application object;
    // loads the backend then.
    static NetworkReachability *shared();
    // Readable from any thread: replies are checked on worker threads too.
    static State current();

    // Tests set the state by hand; no reachability service answers on their private bus.
    static void setStateForTesting(State state);

Q_SIGNALS:
    void stateChanged(vesko::NetworkReachability::State state);
    // The network came back after it had gone.
    void becameOnline();

private:
    explicit NetworkReachability(QObject *parent = nullptr);
    void update(State state);

    static std::atomic<int> s_state;
};

} // namespace vesko
