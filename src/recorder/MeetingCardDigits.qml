import QtQuick
import Vesko.Design

// A clock text whose digits each sit in a cell as wide as the widest digit of the font, so that
// the text keeps its width from one second to the next (the fonts here have no tabular figures
// that Qt could ask for). Other characters keep their own width.
Item {
    id: root

    required property string text
    required property font font
    required property color color

    readonly property real digitWidth: {
        let widest = 0
        for (let d = 0; d < 10; ++d)
            widest = Math.max(widest, metrics.advanceWidth(String(d)))
        return Math.ceil(widest)
    }

    implicitWidth: cells.implicitWidth
    implicitHeight: metrics.height
    Accessible.role: Accessible.StaticText
    Accessible.name: root.text

    FontMetrics {
        id: metrics
        font: root.font
    }

    Row {
        id: cells

        Repeater {
            model: root.text.split("")

            delegate: Text {
                required property string modelData

                objectName: "cell"
                width: /[0-9]/.test(modelData) ? root.digitWidth : implicitWidth
                height: metrics.height
                horizontalAlignment: Text.AlignHCenter
                text: modelData
                textFormat: Text.PlainText
                font: root.font
                color: root.color
                Accessible.ignored: true
            }
        }
    }
}
