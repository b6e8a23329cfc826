import QtQuick
import QtQuick.Layouts
import Vesko.Design

// The card that confirms a destructive action: an optional warning icon, the title, the message,
// and "Cancel" beside the confirm button. While `isBusy` both buttons are disabled. Return
// confirms, unless the keyboard stands on "Cancel". The message is plain text unless the caller
// sets `messageFormat` for a styled run, having escaped whatever in it came from elsewhere.
FocusScope {
    id: root

    required property string title
    required property string message
    required property string confirmTitle
    property bool isBusy: false
    property string icon: ""
    property int messageFormat: Text.PlainText

    signal cancel
    signal confirm

    implicitWidth: 400
    implicitHeight: column.implicitHeight + 40
    width: Math.min(400, implicitWidth)
    height: implicitHeight
    focus: true

    Accessible.role: Accessible.Dialog
    Accessible.name: root.title

    Keys.onReturnPressed: event => {
        if (!root.isBusy)
            root.confirm()
        event.accepted = true
    }
    Keys.onEnterPressed: event => {
        if (!root.isBusy)
            root.confirm()
        event.accepted = true
    }

    ModalEntrance {
        target: root
        duration: 0.15
        scale: 0.97
        offsetY: -8
    }

    ShadowStack {
        anchors.fill: parent
        layers: [{ color: Theme.shadowTint(0x000000, 0.18), radius: 20, x: 0, y: 20 }]

        Rectangle {
            width: root.width
            height: root.height
            radius: 14
            color: Theme.surface
            border.width: 1
            border.color: Theme.borderTint(0x000000, 0.06)
        }
    }

    ColumnLayout {
        id: column
        x: 22
        y: 20
        width: root.width - 44
        spacing: 12

        RowLayout {
            spacing: 12

            Rectangle {
                objectName: "confirmIcon"
                visible: root.icon !== ""
                implicitWidth: 36
                implicitHeight: 36
                radius: 10
                color: Theme.dangerSurfaceStrong

                VeskoIcon {
                    anchors.centerIn: parent
                    name: root.icon
                    size: 18
                    lineWidth: 2
                    roundCaps: true
                    color: Theme.danger
                }
            }
            VeskoText {
                objectName: "confirmTitle"
                Layout.fillWidth: true
                text: root.title
                textStyle: VeskoText.DialogTitle
                wrapMode: Text.Wrap
                Accessible.role: Accessible.Heading
            }
        }

        VeskoText {
            objectName: "confirmMessage"
            Layout.fillWidth: true
            text: root.message
            // Rich text: only when the caller asks for it (a name in bold), with every piece of
            // outside text in it escaped by the caller; the title and buttons stay plain.
            textFormat: root.messageFormat
            textStyle: VeskoText.DialogBody
            wrapMode: Text.Wrap
            lineHeightMode: Text.FixedHeight
            lineHeight: font.pixelSize > 0 ? font.pixelSize * 1.2 + 3 : 20
        }

        RowLayout {
            Layout.fillWidth: true
            Layout.topMargin: 4
            spacing: 8

            Item {
                Layout.fillWidth: true
            }

            VeskoButton {
                objectName: "cancelButton"
                variant: VeskoButton.Secondary
                text: qsTr("Cancel")
                enabled: !root.isBusy
                disabledFaceOpacity: 0.6
                onClicked: root.cancel()
            }

            VeskoButton {
                objectName: "confirmButton"
                variant: VeskoButton.Danger
                text: root.confirmTitle
                leftPadding: 16
                enabled: !root.isBusy
                disabledFaceOpacity: 0.6
                onClicked: root.confirm()
            }
        }
    }

    Component.onCompleted: root.forceActiveFocus()
}
