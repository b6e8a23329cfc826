import QtQuick
import Vesko.Design

// The role menu of an invited person: keep "Can view", or "Revoke access". It fades in when
// shown.
Item {
    id: root
    objectName: "shareRoleMenu"

    property bool appeared: false

    signal keep
    signal revoke

    implicitWidth: 140
    implicitHeight: column.implicitHeight + 8
    opacity: root.appeared ? 1 : 0
    Accessible.role: Accessible.PopupMenu
    Accessible.name: "Role"

    Behavior on opacity {
        NumberAnimation {
            duration: Theme.motion(120)
            easing.type: Easing.Bezier
            easing.bezierCurve: Theme.easeOutCurve
        }
    }

    ShadowStack {
        anchors.fill: parent
        layers: [
            { color: Theme.shadowTint(0x000000, 0.08), radius: 10, x: 0, y: 8 },
            { color: Theme.shadowTint(0x000000, 0.04), radius: 3, x: 0, y: 3 }
        ]

        Rectangle {
            width: root.width
            height: root.height
            radius: 8
            color: Theme.surfaceRaised
            border.width: 1
            border.color: Theme.border
        }
    }

    Column {
        id: column
        x: 4
        y: 4
        width: root.width - 8
        spacing: 2

        ShareRoleMenuItem {
            objectName: "keepRole"
            width: parent.width
            glyph: "check"
            iconLineWidth: 2.5
            title: "Can view"
            onClicked: root.keep()
        }
        Item {
            width: parent.width
            height: 5

            Rectangle {
                x: 4
                y: 2
                width: parent.width - 8
                height: 1
                color: Theme.divider
            }
        }
        ShareRoleMenuItem {
            objectName: "revokeAccess"
            width: parent.width
            glyph: "trash"
            iconLineWidth: 2
            title: "Revoke access"
            isDanger: true
            onClicked: root.revoke()
        }
    }

    Component.onCompleted: root.appeared = true
}
