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
        color: root.style === "success" ? Theme.signInSuccessSurface : Theme.signInDangerSurface
        border.width: 1
        border.color: root.style === "success" ? Qt.alpha(Theme.signInSuccess, 0.2) : Theme.signInDangerBorder
    }

    Row {
        id: row

        x: 12
        y: 12
        width: root.width - 24
        spacing: 8

        VeskoIcon {
            id: icon
            objectName: "icon"
            name: root.style === "success" ? "check" : "alertCircle"
            size: 14
            color: root.foreground
            Accessible.ignored: true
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
            iconName: "x"
            iconSize: 10
            hoverFill: "transparent"
            ink: root.foreground
            hoverInk: root.foreground
            focusRingColor: Theme.signInAccent
            Accessible.name: qsTr("Dismiss message")
            onClicked: root.dismiss()
        }
    }
}
