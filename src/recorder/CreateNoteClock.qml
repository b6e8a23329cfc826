import QtQuick
import Vesko.Design
import Vesko.Recorder

// The recording time with tabular digits: the font has no such feature that Qt 6.4 can turn on,
// so each digit stands centred in a cell as wide as the widest digit, and the time does not
// jitter as it runs. Other characters keep their own width.
Row {
    id: root

    required property string text
    required property string accessibleLabel
    property font font: Theme.appFont("Satoshi-Bold", 28)
    property color color: Theme.token("ink")

    readonly property real digitWidth: RecorderRules.widestDigitAdvance(root.font)

    Accessible.role: Accessible.StaticText
    Accessible.name: root.accessibleLabel

    Repeater {
        model: root.text.split("")

        CreateNoteClockCell {
            font: root.font
            color: root.color
            digitWidth: root.digitWidth
        }
    }
}
