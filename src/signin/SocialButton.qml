import QtQuick
import Vesko.Design

// The outlined, full-width button of the sign-in card: an icon and a title on the card's
// surface, a lighter surface under the pointer, dimmed when disabled.
Item {
    id: root

    property string title
    property bool isEnabled: true
    property color foreground: Theme.signInInk
    // Builds the leading icon.
    property Component icon
    property string accessibilityHint

    readonly property bool isHovered: area.containsMouse

    signal action

    implicitHeight: 44
    implicitWidth: content.implicitWidth + 32
    enabled: root.isEnabled
    opacity: root.isEnabled ? 1.0 : 0.55

    Accessible.role: Accessible.Button
    Accessible.name: root.title
    Accessible.description: root.accessibilityHint
    Accessible.onPressAction: if (root.isEnabled) root.action()

    Rectangle {
        objectName: "surface"
        anchors.fill: parent
        radius: 6
        color: root.isHovered && root.isEnabled ? Theme.signInSurfaceHover : Theme.signInSurface
        border.width: 1
        border.color: Theme.signInBorder
    }

    Row {
        id: content

        anchors.centerIn: parent
        spacing: 10

        Loader {
            anchors.verticalCenter: parent.verticalCenter
            sourceComponent: root.icon
        }

        Text {
            objectName: "title"
            anchors.verticalCenter: parent.verticalCenter
            text: root.title
            font: Theme.appFont("Satoshi-Medium", 15)
            color: root.foreground
        }
    }

    MouseArea {
        id: area
        anchors.fill: parent
        hoverEnabled: true
        onClicked: if (root.isEnabled) root.action()
    }
}
