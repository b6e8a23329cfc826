import QtQuick
import Vesko.Design

// A line of text whose digits line up: Qt 6.4 has no tabular figures, so each digit sits in a
// cell as wide as the widest digit of the font, centred in it; other characters keep their own
// width. Assistive technologies read the whole text.
Row {
    id: root

    property string text
    property font font
    property color color: Theme.ink

    readonly property real digitWidth: {
        let widest = 0;
        for (const digit of "0123456789")
            widest = Math.max(widest, metrics.advanceWidth(digit));
        return widest;
    }

    Accessible.role: Accessible.StaticText
    Accessible.name: root.text

    FontMetrics {
        id: metrics
        font: root.font
    }

    Repeater {
        model: root.text.length

        Text {
            id: glyph

            required property int index
            readonly property string character: root.text.charAt(glyph.index)
            readonly property bool isDigit: glyph.character >= "0" && glyph.character <= "9"

            width: glyph.isDigit ? root.digitWidth : glyph.implicitWidth
            horizontalAlignment: Text.AlignHCenter
            text: glyph.character
            textFormat: Text.PlainText
            font: root.font
            color: root.color
            Accessible.ignored: true
        }
    }
}
