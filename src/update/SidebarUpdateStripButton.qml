import QtQuick
import Vesko.Design
import Vesko.Update

// The collapsed strip's update button, while the updater has a notice: the update mark,
// emphasized under the pointer, with a tooltip naming the version.
HoverButton {
    id: root

    required property SoftwareUpdater updater

    readonly property bool ready: root.updater.noticeReadyToInstall
    readonly property string version: root.updater.noticeVersion

    visible: root.updater.hasNotice
    implicitWidth: 34
    implicitHeight: 34
    radius: 0.28 * 34
    tooltipTitle: qsTr("Update available")
    tooltipBadge: root.version
    tooltipDescription: root.ready ? qsTr("Click to restart and install Vesko %1").arg(root.version)
                                   : qsTr("Click to download and install Vesko %1").arg(root.version)
    Accessible.name: root.ready ? qsTr("Restart to update") : qsTr("Download update")
    onClicked: root.updater.installUpdate()

    UpdateGlyph {
        objectName: "stripGlyph"
        size: 34
        emphasized: root.lit
    }
}
