import QtQuick
import Vesko.Design

// The dark, full-width call to action of the sign-in screens, with a spinner while its request
// runs. Hover, press, focus and disabled looks change at once, without animation.
Item {
    id: root

    property string title
    property bool isLoading: false
    // The caller passes false while loading; loading alone does not disable the button.
    property bool isEnabled: true

    readonly property bool isHovered: area.containsMouse
    readonly property bool isPressed: area.pressed || priv.keyPressed

    signal action

    implicitHeight: 44
    implicitWidth: label.implicitWidth + 32
    enabled: root.isEnabled
    opacity: root.isEnabled ? 1.0 : 0.52
    activeFocusOnTab: true

    Accessible.role: Accessible.Button
    Accessible.name: root.title
    Accessible.description: root.isLoading ? qsTr("In progress") : ""
    Accessible.onPressAction: priv.activate()

    Keys.onPressed: event => {
        if (event.key === Qt.Key_Space || event.key === Qt.Key_Return || event.key === Qt.Key_Enter) {
            priv.keyPressed = true
            event.accepted = true
        }
    }
    Keys.onReleased: event => {
        if (priv.keyPressed && (event.key === Qt.Key_Space || event.key === Qt.Key_Return || event.key === Qt.Key_Enter)) {
            priv.keyPressed = false
            priv.activate()
            event.accepted = true
        }
    }

    QtObject {
        id: priv

        property bool keyPressed: false

        function activate() {
            if (root.isEnabled)
                root.action()
        }
    }

    Item {
        id: face
        objectName: "face"

        width: parent.width
        height: parent.height
        y: root.isPressed ? 1 : 0

        Rectangle {
            id: fill
            objectName: "fill"

            anchors.fill: parent
            radius: 6
            color: root.isPressed || (root.isHovered && root.isEnabled) ? Theme.signInInkSoft : Theme.signInInk
        }

        Row {
            id: label

            anchors.centerIn: parent
            spacing: 8

            RingSpinner {
                objectName: "spinner"
                visible: root.isLoading
                size: 14
                lineWidth: 2
                arc: Theme.signInOnInk
                track: Qt.alpha(Theme.signInOnInk, 0.25)
                anchors.verticalCenter: parent.verticalCenter
                Accessible.ignored: true
            }

            Text {
                objectName: "title"
                anchors.verticalCenter: parent.verticalCenter
                text: root.title
                font: Theme.appFont("Satoshi-Bold", 13.5)
                color: Theme.signInOnInk
            }
        }

        // The focus ring runs 3 points outside the button's edge.
        Rectangle {
            objectName: "focusRing"
            anchors.fill: parent
            anchors.margins: -3 - 1
            radius: 6 + 4
            color: "transparent"
            border.width: 2
            border.color: root.activeFocus ? Theme.signInAccent : "transparent"
        }
    }

    MouseArea {
        id: area
        anchors.fill: parent
        hoverEnabled: true
        onClicked: priv.activate()
    }
}
