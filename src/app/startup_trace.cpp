#include "app/startup_trace.h"

#include "platform/logging.h"
#include "signin/authentication_store.h"

#include <QDeadlineTimer>
#include <QQuickWindow>

#include <array>
#include <atomic>
#include <memory>

namespace vesko {

VESKO_LOGGING_CATEGORY(lcStartup, "Startup")

namespace {

using Kind = AuthenticationStore::Phase::Kind;
constexpr std::array kinds { Kind::restoring, Kind::signedOut, Kind::emailCode, Kind::signedIn };
constexpr std::array kindNames { "restoring", "signedOut", "emailCode", "signedIn" };

struct Frames
{
    // Written by the GUI thread; read where the scene is synchronised (the GUI thread is
    // blocked there), then where the frame is swapped, which may be the render thread.
    std::atomic<int> phase = 0;
    std::atomic<int> synced = -1;
    std::array<std::atomic<bool>, kinds.size()> logged {};
};

int indexOf(Kind kind)
{
    for (std::size_t i = 0; i < kinds.size(); ++i) {
        if (kinds[i] == kind)
            return int(i);
    }
    return 0;
}

} // namespace

void traceStartupFrames(QQuickWindow *window, AuthenticationStore *authentication)
{
    if (!window || !authentication || !lcStartup().isDebugEnabled())
        return;
    auto frames = std::make_shared<Frames>();
    frames->phase = indexOf(authentication->phase().kind);
    QObject::connect(
        authentication, &AuthenticationStore::phaseChanged, window,
        [frames, authentication] { frames->phase = indexOf(authentication->phase().kind); });
    QObject::connect(
        window, &QQuickWindow::beforeSynchronizing, window,
        [frames] { frames->synced = frames->phase.load(); }, Qt::DirectConnection);
    QObject::connect(
        window, &QQuickWindow::frameSwapped, window,
        [frames] {
            const int phase = frames->synced.load();
            if (phase < 0 || frames->logged[std::size_t(phase)].exchange(true))
                return;
            qCDebug(lcStartup, "first frame in phase %s at %lld", kindNames[std::size_t(phase)],
                    static_cast<long long>(QDeadlineTimer::current().deadlineNSecs()));
        },
        Qt::DirectConnection);
}

} // namespace vesko
