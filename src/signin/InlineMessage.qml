import QtQuick
import Vesko.Design

// The tinted message strip above the sign-in content. With a dismiss handler connected
// (`dismissible`), an "x" button runs `dismiss`. Screen readers hear it as an alert that reads its
// text.
Item {
    id: root

    required property string text
    // "error" or "success".
    property string style: "error"
    property bool dismissible: false

    readonly property color foreground: root.style === "success" ? Theme.signInSuccess : Theme.signInDanger
    readonly property color surface: root.style === "success" ? Theme.signInSuccessSurface : Theme.signInDangerSurface

    signal dismiss

    // Its width is given by the layout it sits in; the height follows the wrapped text.
    implicitWidth: 320
    implicitHeight: Math.max(label.implicitHeight, icon.height, dismissButton.visible ? 20 : 0) + 24

    Accessible.role: Accessible.AlertMessage
    Accessible.name: root.text

    Rectangle {
        objectName: "background"
        anchors.fill: parent
        radius: 6
        color: root.surface
        border.width: 1
        border.color: root.style === "success" ? Qt.alpha(Theme.signInSuccess, 0.2) : Theme.signInDangerBorder
    }

    Row {
        id: row

        x: 12
        y: 12
        width: root.width - 24
        spacing: 8

        // A filled disc with its mark cut out of it: an exclamation mark, or a tick.
        Rectangle {
            id: icon
            objectName: "icon"
            width: 14
            height: 14
            radius: 7
            color: root.foreground
            Accessible.ignored: true

            Rectangle {
                objectName: "exclamationBar"
                visible: root.style !== "success"
                x: 6.2
                y: 3.2
                width: 1.6
                height: 4.8
                radius: 0.8
                color: root.surface
            }

            Rectangle {
                objectName: "exclamationDot"
                visible: root.style !== "success"
                x: 6.1
                y: 9.3
                width: 1.8
                height: 1.8
                radius: 0.9
                color: root.surface
            }

            VeskoIcon {
                objectName: "tick"
                visible: root.style === "success"
                anchors.centerIn: parent
                name: "check"
                size: 10
                lineWidth: 3.6
                roundCaps: true
                color: root.surface
            }
        }

        VeskoText {
            id: label
            objectName: "text"
            width: row.width - icon.width - row.spacing - (dismissButton.visible ? dismissButton.width + row.spacing + 4 : 0)
            text: root.text
            textStyle: VeskoText.SignInMessage
            color: root.foreground
            wrapMode: Text.Wrap
            Accessible.ignored: true
        }

        VeskoButton {
            id: dismissButton
            objectName: "dismissButton"
            visible: root.dismissible
            width: 20
            height: 20
            variant: VeskoButton.Icon
            // A bold cross about 7 points across, as a 10-point bold glyph draws it.
            iconName: "x"
            iconSize: 14
            iconLineWidth: 2.5
            hoverFill: "transparent"
            ink: root.foreground
            hoverInk: root.foreground
            focusRingColor: Theme.signInAccent
            Accessible.name: qsTr("Dismiss message")
            onClicked: root.dismiss()
        }
    }
}
