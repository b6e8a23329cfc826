import QtQuick
import Vesko.Design

// The document of a note whose processing failed: a heading, the failure text in full, and
// "Try Again" while the upload can be sent again.
Item {
    id: root

    required property string message
    property bool canRetry: false

    signal retry

    implicitHeight: column.implicitHeight + 48 + 16
    height: implicitHeight

    Rectangle {
        y: 16
        width: root.width
        height: root.height - 16
        radius: 12
        color: Theme.dangerSurface
        border.width: 1
        border.color: Theme.dangerSurfaceStrong
    }

    Column {
        id: column
        x: 24
        y: 16 + 24
        width: root.width - 48
        spacing: 6

        Text {
            width: parent.width
            text: qsTr("Audio Processing Failed")
            textFormat: Text.PlainText
            font: Theme.appFont("Satoshi-Bold", 15)
            color: Theme.dangerStrong
            Accessible.role: Accessible.StaticText
            Accessible.name: text
        }
        Text {
            objectName: "failureMessage"
            width: parent.width
            text: root.message
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            // 3.9 points between lines.
            lineHeightMode: Text.FixedHeight
            lineHeight: messageMetrics.height + 3.9
            font: Theme.appFont("Satoshi-Regular", 13)
            color: Theme.dangerInk

            FontMetrics {
                id: messageMetrics
                font: Theme.appFont("Satoshi-Regular", 13)
            }
            Accessible.role: Accessible.StaticText
            Accessible.name: text
        }
        Item {
            width: parent.width
            height: retryButton.visible ? retryButton.height + 8 : 0

            VeskoButton {
                id: retryButton
                objectName: "retryUpload"
                y: 8
                visible: root.canRetry
                variant: VeskoButton.Secondary
                text: qsTr("Try Again")
                onClicked: root.retry()
            }
        }
    }
}
