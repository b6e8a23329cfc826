import QtQuick
import QtQuick.Controls
import Vesko.Update

// "Check for Updates…" of the application menu: the update engine's own check, in its window.
// Greyed out while the engine says a check cannot start; the menu leaves it out of a
// development build.
Action {
    id: root

    required property SoftwareUpdater updater

    text: qsTr("Check for Updates…")
    enabled: root.updater.canCheckForUpdates
    onTriggered: root.updater.checkForUpdatesInWindow()
}
