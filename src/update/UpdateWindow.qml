import QtQuick
import QtQuick.Layouts
import QtQuick.Window
import Vesko.Design
import Vesko.Update

// The update engine's own window: checking, up to date, an update found (with its notes),
// downloading, ready to install (or, where this build cannot replace itself, its verified archive
// to save) and failed (with why). Closing it is "Later".
Window {
    id: window

    required property UpdateUserDriver driver

    readonly property int phase: window.driver.phase

    title: qsTr("Software Update")
    width: 460
    height: Math.max(200, content.implicitHeight + 48)
    minimumWidth: 460
    minimumHeight: 200
    color: Theme.surface
    flags: Qt.Dialog

    onClosing: window.driver.dismiss()

    UpdateWindowContent {
        id: content
        anchors.fill: parent
        anchors.margins: 24
        driver: window.driver
    }
}
