import QtQuick
import Vesko.Design
import Vesko.Sharing

// One person with access: a round avatar with their initial, their name (with "(you)" for the
// signed-in user), their address when given, and what the container puts at the trailing edge.
Item {
    id: root

    required property string initial
    required property string name
    // Empty: no address line.
    property string email
    property bool isOwner: false
    property bool isCurrentUser: false
    default property alias trailing: trailingBox.data

    implicitHeight: Math.max(32, texts.implicitHeight) + 8
    Accessible.role: Accessible.ListItem
    Accessible.name: root.name + (root.isCurrentUser ? " (you)" : "")
    Accessible.description: root.email

    Rectangle {
        objectName: "avatar"
        y: 4
        width: 32
        height: 32
        radius: 16
        color: root.isOwner ? Theme.ink : Theme.fillSelected
        Accessible.ignored: true

        ShareText {
            objectName: "avatarInitial"
            anchors.centerIn: parent
            text: SharePeopleRules.avatarInitial(root.initial)
            face: "Satoshi-Bold"
            size: 13.12
            color: root.isOwner ? Theme.inkInverse : Theme.neutral600
            Accessible.ignored: true
        }
    }

    Column {
        id: texts
        x: 42
        anchors.verticalCenter: parent.verticalCenter
        width: trailingBox.x - 10 - x
        spacing: 1

        Row {
            width: parent.width
            spacing: 5

            ShareText {
                id: nameText
                objectName: "personName"
                width: Math.min(implicitWidth, parent.width - (you.visible ? you.width + 5 : 0))
                anchors.verticalCenter: parent.verticalCenter
                text: root.name
                face: "Satoshi-Medium"
                size: 14.08
                elide: Text.ElideRight
                maximumLineCount: 1
                Accessible.ignored: true
            }
            ShareText {
                id: you
                objectName: "personYou"
                visible: root.isCurrentUser
                anchors.verticalCenter: parent.verticalCenter
                text: "(you)"
                size: 12
                color: Theme.neutral500
                Accessible.ignored: true
            }
        }
        ShareText {
            objectName: "personEmail"
            visible: root.email !== ""
            width: parent.width
            text: root.email
            size: 12.48
            elide: Text.ElideRight
            maximumLineCount: 1
            color: Theme.neutral500
            Accessible.ignored: true
        }
    }

    Item {
        id: trailingBox
        x: root.width - width
        anchors.verticalCenter: parent.verticalCenter
        width: childrenRect.width
        height: childrenRect.height
    }
}
