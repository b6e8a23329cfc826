import QtQuick
import Vesko.Design
import Vesko.Settings

// The settings kit's text: always plain, in an application face ("Satoshi-…") or, with a
// `weight`, the variable "Inter-Regular" at that weight and optical size; `lineMultiple` gives
// the kit's line height (extra line spacing, half of it above and half below). It reads as
// static text with its own words.
Text {
    id: root

    property string face: "Satoshi-Regular"
    property real size: 13
    // Above 0: the variable face at this weight.
    property real weight: 0
    property real opticalSize: 14
    property real tracking: 0
    property real lineMultiple: 0
    readonly property real lineExtra: SettingsKit.lineExtra(root.lineMultiple, root.size)

    textFormat: Text.PlainText
    color: Theme.neutral900
    font: {
        const face = root.weight > 0
            ? Theme.variableFont("Inter-Regular", root.size, root.weight, root.opticalSize)
            : Theme.appFont(root.face, root.size)
        if (root.tracking !== 0)
            face.letterSpacing = root.tracking
        return face
    }
    lineHeightMode: root.lineExtra > 0 ? Text.FixedHeight : Text.ProportionalHeight
    lineHeight: root.lineExtra > 0 ? metrics.height + root.lineExtra : 1
    topPadding: root.lineExtra / 2
    bottomPadding: root.lineExtra / 2

    Accessible.role: Accessible.StaticText
    Accessible.name: root.text

    FontMetrics {
        id: metrics
        font: root.font
    }
}
