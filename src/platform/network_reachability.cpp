#include "platform/network_reachability.h"

#include "platform/logging.h"

#include <QCoreApplication>
#include <QNetworkInformation>

VESKO_LOGGING_CATEGORY(lcReachability, "Network")

namespace vesko {

std::atomic<int> NetworkReachability::s_state { int(NetworkReachability::State::Unknown) };

namespace {

NetworkReachability::State stateOf(QNetworkInformation::Reachability reachability)
{
    switch (reachability) {
    case QNetworkInformation::Reachability::Online:
    case QNetworkInformation::Reachability::Site:
        return NetworkReachability::State::Online;
    // Only the local link: nothing beyond this computer's own network is reachable.
    case QNetworkInformation::Reachability::Local:
    case QNetworkInformation::Reachability::Disconnected:
        return NetworkReachability::State::Offline;
    case QNetworkInformation::Reachability::Unknown:
        break;
    }
    return NetworkReachability::State::Unknown;
}

} // namespace

NetworkReachability *NetworkReachability::shared()
{
    static NetworkReachability *instance = [] {
        auto *made = new NetworkReachability(QCoreApplication::instance());
        return made;
    }();
    return instance;
}

NetworkReachability::State NetworkReachability::current()
{
    return State(s_state.load(std::memory_order_relaxed));
}

void NetworkReachability::setStateForTesting(State state)
{
    shared()->update(state);
}

NetworkReachability::NetworkReachability(QObject *parent)
    : QObject(parent)
{
    if (!QCoreApplication::instance())
        return;
    // NetworkManager knows best where it runs; GLib's monitor watches the routes otherwise.
    const bool loaded = QNetworkInformation::loadBackendByName(u"networkmanager")
        || QNetworkInformation::loadBackendByName(u"glib");
    QNetworkInformation *information = QNetworkInformation::instance();
    if (!loaded || !information
        || !information->supports(QNetworkInformation::Feature::Reachability)) {
        qCInfo(lcReachability) << "No reachability service; connection failures decide alone";
        return;
    }
    qCDebug(lcReachability) << "Reachability from" << information->backendName();
    connect(
        information, &QNetworkInformation::reachabilityChanged, this,
        [this](QNetworkInformation::Reachability reachability) { update(stateOf(reachability)); });
    update(stateOf(information->reachability()));
}

void NetworkReachability::update(State state)
{
    const State previous = State(s_state.exchange(int(state), std::memory_order_relaxed));
    if (previous == state)
        return;
    qCInfo(lcReachability) << "Network" << state;
    Q_EMIT stateChanged(state);
    if (previous == State::Offline && state == State::Online)
        Q_EMIT becameOnline();
}

} // namespace vesko
