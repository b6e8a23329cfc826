import QtQuick
import QtQuick.Layouts
import Vesko.Design

// The card that confirms a destructive action: an optional warning icon, the title, the message,
// and "Cancel" beside the confirm button. While `isBusy` both buttons are disabled. Return
// confirms.
Item {
    id: root

    property string title
    property string message
    property string confirmTitle
    property bool isBusy: false
    property string icon: ""

    signal cancel
    signal confirm

    implicitWidth: 400
    implicitHeight: column.implicitHeight + 40
    width: Math.min(400, implicitWidth)
    height: implicitHeight
    focus: true

    Keys.onReturnPressed: event => {
        if (!root.isBusy)
            root.confirm();
        event.accepted = true;
    }
    Keys.onEnterPressed: event => {
        if (!root.isBusy)
            root.confirm();
        event.accepted = true;
    }

    ModalEntrance {
        target: root
        duration: 0.15
        scale: 0.97
        offsetY: -8
    }

    Rectangle {
        x: 0
        y: 20
        width: parent.width
        height: parent.height
        radius: 14
        color: Theme.shadowTint(0x000000, 0.08)
    }
    Rectangle {
        anchors.fill: parent
        radius: 14
        color: Theme.dynamicHexColor(0xFFFFFF, 0x1A1A19, 1)
        border.width: 1
        border.color: Theme.borderTint(0x000000, 0.06)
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
                color: Theme.dynamicHexColor(0xFEE2E2, 0x3A1B1E, 1)

                VeskoIcon {
                    anchors.centerIn: parent
                    name: root.icon
                    size: 18
                    lineWidth: 2
                    roundCaps: true
                    color: Theme.dynamicHexColor(0xDC2626, 0xE5484D, 1)
                }
            }
            Text {
                objectName: "confirmTitle"
                Layout.fillWidth: true
                text: root.title
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                color: Theme.dynamicHexColor(0x111316, 0xEDEDEA, 1)
                font: {
                    const f = Theme.appFont("Satoshi-Bold", 16.8);
                    f.letterSpacing = -0.168;
                    return f;
                }
            }
        }

        Text {
            objectName: "confirmMessage"
            Layout.fillWidth: true
            text: root.message
            wrapMode: Text.Wrap
            lineHeightMode: Text.FixedHeight
            lineHeight: font.pixelSize > 0 ? font.pixelSize * 1.2 + 3 : 20
            color: Theme.dynamicHexColor(0x52525B, 0x9D9D98, 1)
            font: Theme.appFont("Satoshi-Regular", 14.08)
        }

        RowLayout {
            Layout.fillWidth: true
            Layout.topMargin: 4
            spacing: 8

            Item {
                Layout.fillWidth: true
            }

            HoverButton {
                id: cancelButton
                objectName: "cancelButton"
                enabled: !root.isBusy
                implicitWidth: cancelText.implicitWidth + 28
                implicitHeight: cancelText.implicitHeight + 14
                action: () => root.cancel()
                Accessible.name: qsTr("Cancel")

                Rectangle {
                    anchors.fill: parent
                    radius: 6
                    opacity: cancelButton.enabled ? 1 : 0.6
                    color: cancelButton.hovered ? Theme.dynamicHexColor(0xE4E4E7, 0x333331, 1)
                                                : Theme.dynamicHexColor(0xF4F4F5, 0x262625, 1)
                }
                Text {
                    id: cancelText
                    anchors.centerIn: parent
                    text: qsTr("Cancel")
                    font: Theme.appFont("Satoshi-Medium", 13.6)
                    color: cancelButton.hovered ? Theme.dynamicHexColor(0x18181B, 0xE6E6E3, 1)
                                                : Theme.dynamicHexColor(0x3F3F46, 0xB4B4AF, 1)
                }
            }

            HoverButton {
                id: confirmButton
                objectName: "confirmButton"
                enabled: !root.isBusy
                implicitWidth: confirmText.implicitWidth + 32
                implicitHeight: confirmText.implicitHeight + 14
                action: () => root.confirm()
                Accessible.name: root.confirmTitle

                Rectangle {
                    anchors.fill: parent
                    radius: 6
                    opacity: confirmButton.enabled ? 1 : 0.6
                    color: confirmButton.hovered ? Theme.dynamicHexColor(0xB91C1C, 0xCC3B40, 1)
                                                 : Theme.dynamicHexColor(0xDC2626, 0xE5484D, 1)
                }
                Text {
                    id: confirmText
                    objectName: "confirmText"
                    anchors.centerIn: parent
                    text: root.confirmTitle
                    textFormat: Text.PlainText
                    font: Theme.appFont("Satoshi-Medium", 13.6)
                    color: "white"
                }
            }
        }
    }

    Component.onCompleted: root.forceActiveFocus()
}
