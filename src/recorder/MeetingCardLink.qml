import QtQuick
import Vesko.Design

// A text link of the card: bold accent words (or the given look), underlined under the pointer.
HoverButton {
    id: root

    required property string words
    property font labelFont: Theme.appFont("Satoshi-Bold", 12.5)
    property color labelColor: Theme.accent

    Accessible.name: root.words
    baselineOffset: linkText.y + linkText.baselineOffset

    Text {
        id: linkText
        objectName: "linkText"
        text: root.words
        textFormat: Text.PlainText
        font: {
            const face = root.labelFont
            face.underline = root.lit
            return face
        }
        color: root.labelColor
        Accessible.ignored: true
    }
}
