import QtQuick
import QtQuick.Controls
import Vesko.Design

// Who may open the note's link: the level's icon, "General access", a select that opens a menu of
// the two levels (the current one checked), and the level's description. Every pick goes to
// `changeRequested`, the current level's included; the card only shows the level it is given.
Item {
    id: root

    required property bool isAnyoneWithLink
    readonly property bool menuOpen: levels.visible

    signal changeRequested(bool anyoneWithLink)

    implicitHeight: row.implicitHeight + 32

    Rectangle {
        anchors.fill: parent
        radius: 8
        color: Theme.borderTint(0x000000, 0.02)
        border.width: 1
        border.color: Theme.borderTint(0x000000, 0.03)
    }

    Row {
        id: row
        x: 16
        y: 16
        width: root.width - 32
        spacing: 16

        Rectangle {
            anchors.verticalCenter: parent.verticalCenter
            width: 40
            height: 40
            radius: 20
            color: Theme.fillSelected

            VeskoIcon {
                objectName: "accessIcon"
                anchors.centerIn: parent
                name: root.isAnyoneWithLink ? "globe" : "lock"
                size: 20
                lineWidth: 2
                roundCaps: true
                color: Theme.ink
            }
        }

        Column {
            width: row.width - 56
            spacing: 2

            ShareText {
                text: "General access"
                face: "Satoshi-Medium"
                size: 15.2
            }

            HoverButton {
                id: select
                objectName: "accessSelect"
                radius: 4
                Accessible.name: "General access"
                Accessible.description: selectTitle.text
                onClicked: levels.popup(select, 0, select.height + 4)

                Row {
                    spacing: 6

                    ShareText {
                        id: selectTitle
                        objectName: "accessTitle"
                        anchors.verticalCenter: parent.verticalCenter
                        text: root.isAnyoneWithLink ? "Anyone with the link" : "Only with people shared"
                        face: "Satoshi-Medium"
                        size: 13.6
                        color: select.hovered ? Theme.ink : Theme.inkStone
                        Accessible.ignored: true
                    }
                    VeskoIcon {
                        anchors.verticalCenter: parent.verticalCenter
                        name: "chevronDown"
                        size: 14
                        lineWidth: 2
                        roundCaps: true
                        color: select.hovered ? Theme.ink : Theme.inkStone
                    }
                }
            }

            ShareText {
                objectName: "accessDescription"
                topPadding: 3
                width: parent.width
                wrapMode: Text.Wrap
                text: root.isAnyoneWithLink ? "Anyone on the Internet with the link can view"
                                            : "Only people invited can view with this link"
                size: 12.8
                color: Theme.inkStone
            }
        }
    }

    Menu {
        id: levels
        objectName: "accessMenu"
        title: "General access"

        // A click toggles a checkable entry by itself; the check mark is given back to the level
        // shown, which the container decides.
        MenuItem {
            id: anyone
            objectName: "anyoneWithLink"
            text: "Anyone with the link"
            checkable: true
            checked: root.isAnyoneWithLink
            onTriggered: {
                anyone.checked = Qt.binding(() => root.isAnyoneWithLink)
                root.changeRequested(true)
            }
        }
        MenuItem {
            id: invitedOnly
            objectName: "onlyPeopleShared"
            text: "Only with people shared"
            checkable: true
            checked: !root.isAnyoneWithLink
            onTriggered: {
                invitedOnly.checked = Qt.binding(() => !root.isAnyoneWithLink)
                root.changeRequested(false)
            }
        }
    }
}
