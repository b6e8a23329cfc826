import QtQuick
import Vesko.Design

// The line at the top of the processing placeholder: what the service is doing.
Item {
    id: root

    required property string text

    implicitHeight: label.implicitHeight + 32
    height: implicitHeight

    ShadowStack {
        anchors.fill: parent
        layers: [{ color: Theme.shadowTint(0x000000, 0.02), radius: 1.5, x: 0, y: 1 }]

        Rectangle {
            id: fill
            width: root.width
            height: root.height
            radius: 12
            color: Theme.token("statusBannerFill")
            border.width: 1
            border.color: Theme.token("statusBannerBorder")
        }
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
        // 2.7 points between lines.
        lineHeightMode: Text.FixedHeight
        lineHeight: metrics.height + 2.7
        font: metrics.font
        color: Theme.neutral600

        FontMetrics {
            id: metrics
            font: {
                const face = Theme.appFont("Satoshi-Medium", 13.5);
                face.letterSpacing = -0.135;
                return face;
            }
        }
    }
}
