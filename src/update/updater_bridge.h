#pragma once

#include "platform/update_controller.h"

#include <QObject>
#include <QPointer>

namespace vesko {

class SoftwareUpdater;

// The update engine's delegate. It answers the engine's questions at once and hands every event
// to its owner later, on the main thread, with the values the event carried; an event that finds
// the bridge or its owner gone is dropped.
class UpdaterBridge final : public QObject, public UpdaterDelegate
{
    Q_OBJECT
public:
    using QObject::QObject;

    QPointer<SoftwareUpdater> owner;

    bool supportsGentleReminders() override { return true; }
    bool shouldShowScheduledUpdateInWindow(const AppcastItem &) override { return false; }
    void willShowUpdate(bool inWindow, const AppcastItem &item, UpdateStage stage) override;
    void userAttendedToUpdate(const AppcastItem &item) override;
    void foundUpdate(const AppcastItem &item) override;
    void foundNoUpdate() override;
    void aborted(const UpdateError &error) override;
    bool willInstallOnQuit(const AppcastItem &item, std::function<void()> installNow) override;
    void installFailed(const UpdateError &error) override;

private:
    template<typename Handler> void deliver(Handler handler);
};

} // namespace vesko
