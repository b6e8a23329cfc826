import QtQuick
import Vesko.Design

// A link that opens a page in the browser. The page hands it only addresses it checked.
HoverButton {
    id: root

    required property string title
    required property url url

    radius: 4
    tooltipTitle: root.url.toString()
    Accessible.role: Accessible.Link
    Accessible.name: root.title
    Accessible.description: qsTr("Opens in your browser")
    onClicked: Qt.openUrlExternally(root.url)

    Row {
        width: root.width
        spacing: 4

        Text {
            id: label
            objectName: "linkTitle"
            width: Math.min(implicitWidth, root.width - 15)
            text: root.title
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            font: {
                const face = Theme.appFont("Satoshi-Regular", 12.5)
                face.underline = root.lit
                return face
            }
            color: root.lit ? Theme.neutral900 : Theme.neutral500
            Accessible.ignored: true

            Behavior on color {
                ColorAnimation {
                    duration: Theme.quickEaseDuration
                    easing.type: Easing.Bezier
                    easing.bezierCurve: Theme.quickEaseCurve
                }
            }
        }

        VeskoIcon {
            y: (label.lineCount > 0 ? (label.height / label.lineCount - size) / 2 : 0)
            name: "externalLink"
            size: 11
            lineWidth: 2
            roundCaps: true
            color: label.color
        }
    }
}
