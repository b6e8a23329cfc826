import QtQuick
import Vesko.Design
import Vesko.Store

// One tab of the expanded sidebar: icon and title, active while the store shows its tab.
HoverButton {
    id: root

    required property WorkspaceStore store
    required property string title
    required property string icon
    required property string tab

    readonly property bool active: root.store.workspaceTab === root.tab

    implicitWidth: row.implicitWidth + 24
    implicitHeight: row.implicitHeight + 16
    action: () => root.store.workspaceTab = root.tab
    Accessible.name: root.title
    Accessible.selected: root.active

    Rectangle {
        anchors.fill: parent
        radius: 8
        color: root.active ? Theme.dynamicHexColor(0xEAE8E3, 0x2B2B29, 1)
             : root.hovered ? Theme.dynamicHexColor(0xF4F3F0, 0x212120, 1) : "transparent"
    }

    Row {
        id: row
        x: 12
        anchors.verticalCenter: parent.verticalCenter
        spacing: 12

        VeskoIcon {
            anchors.verticalCenter: parent.verticalCenter
            name: root.icon
            size: 17
            lineWidth: root.active ? 2 : 1.75
            roundCaps: root.icon === "fileText"
            color: root.active ? Theme.dynamicHexColor(0x09090B, 0xF5F5F3, 1)
                 : root.hovered ? Theme.dynamicHexColor(0x111316, 0xEDEDEA, 1)
                 : Theme.dynamicHexColor(0x71717A, 0x8C8C87, 1)
        }
        Text {
            anchors.verticalCenter: parent.verticalCenter
            text: root.title
            font: {
                const f = Theme.variableFont("Inter-Regular", 14, root.active ? 600 : 450, 14);
                f.letterSpacing = -0.154;
                return f;
            }
            color: root.active ? Theme.dynamicHexColor(0x09090B, 0xF5F5F3, 1)
                 : root.hovered ? Theme.dynamicHexColor(0x111316, 0xEDEDEA, 1)
                 : Theme.dynamicHexColor(0x3F3F46, 0xB4B4AF, 1)
        }
    }
}
