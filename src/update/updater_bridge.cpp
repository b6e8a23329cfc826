#include "update/updater_bridge.h"

#include "update/software_updater.h"

#include <QCoreApplication>

namespace vesko {

template<typename Handler> void UpdaterBridge::deliver(Handler handler)
{
    // Queued on the application, not on the bridge: a call queued on an object that goes first
    // is dropped silently, and the weak reference says so just as well.
    QMetaObject::invokeMethod(
        QCoreApplication::instance(),
        [bridge = QPointer<UpdaterBridge>(this), handler = std::move(handler)] {
            if (!bridge || !bridge->owner)
                return;
            handler(*bridge->owner);
        },
        Qt::QueuedConnection);
}

void UpdaterBridge::willShowUpdate(bool inWindow, const AppcastItem &item, UpdateStage stage)
{
    if (inWindow)
        return;
    const bool downloaded = stage != UpdateStage::notDownloaded;
    deliver([version = item.displayVersion, downloaded](SoftwareUpdater &updater) {
        updater.showNotice(version, downloaded);
    });
}

void UpdaterBridge::userAttendedToUpdate(const AppcastItem &)
{
    deliver([](SoftwareUpdater &updater) { updater.handleUserAttention(); });
}

void UpdaterBridge::foundUpdate(const AppcastItem &item)
{
    deliver([version = item.displayVersion](SoftwareUpdater &updater) {
        updater.handleUpdateFound(version);
    });
}

void UpdaterBridge::foundNoUpdate()
{
    deliver([](SoftwareUpdater &updater) { updater.handleNoUpdateFound(); });
}

void UpdaterBridge::aborted(const UpdateError &error)
{
    deliver([error](SoftwareUpdater &updater) { updater.handleAbort(error); });
}

bool UpdaterBridge::willInstallOnQuit(const AppcastItem &item, std::function<void()> installNow)
{
    deliver([version = item.displayVersion, installNow = std::move(installNow)](
                SoftwareUpdater &updater) { updater.handleInstallOnQuit(version, installNow); });
    return true;
}

void UpdaterBridge::installFailed(const UpdateError &error)
{
    deliver([message = error.message](SoftwareUpdater &updater) {
        updater.handleInstallFailure(message);
    });
}

} // namespace vesko
