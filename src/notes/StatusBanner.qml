import QtQuick
import Vesko.Design

// The line at the top of the processing placeholder: what the service is doing.
Item {
    id: root

    required property string text

    implicitHeight: label.implicitHeight + 32
    height: implicitHeight

    Rectangle {
        id: fill
        anchors.fill: parent
        radius: 12
        color: Theme.token("statusBannerFill")
        border.width: 1
        border.color: Theme.token("statusBannerBorder")
    }

    Shimmer {
        anchors.fill: parent
        target: fill
    }

    Text {
        id: label
        x: 20
        y: 16
        width: root.width - 40
        text: root.text
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
        lineHeight: 1.2
        font: Theme.appFont("Satoshi-Medium", 13.5)
        color: Theme.neutral600
    }
}
