import QtQuick
import Vesko.Design

// Text of the share modal: always plain, in one of the application's faces ("Satoshi-Medium")
// at a size, or in the system font at a weight when `face` is empty.
Text {
    id: root

    property string face: "Satoshi-Regular"
    property real size: 14
    property int weight: 400
    property real tracking: 0

    textFormat: Text.PlainText
    font: {
        const made = root.face !== "" ? Theme.appFont(root.face, root.size)
                                      : Theme.systemFont(root.size, Theme.fontWeight(root.weight))
        if (root.tracking !== 0)
            made.letterSpacing = root.tracking
        return made
    }
    color: Theme.ink

    Accessible.role: Accessible.StaticText
    Accessible.name: root.text
}
