import QtQuick
import Vesko.Design

// The title of a settings page (18 pt, nothing above, 20 below) or of a section inside it
// (16.5 pt, 36 above, 8 below). It reads as a heading.
Item {
    id: root

    required property string text
    property bool isSectionBreak: false

    readonly property real size: root.isSectionBreak ? 16.5 : 18
    readonly property real spaceAbove: root.isSectionBreak ? 36 : 0
    readonly property real spaceBelow: root.isSectionBreak ? 8 : 20

    implicitWidth: label.implicitWidth
    implicitHeight: root.spaceAbove + label.implicitHeight + root.spaceBelow

    Accessible.role: Accessible.Heading
    Accessible.name: root.text

    SettingsLabel {
        id: label
        objectName: "titleLabel"
        y: root.spaceAbove
        width: root.width
        text: root.text
        face: "Satoshi-Bold"
        size: root.size
        tracking: -0.01 * root.size
        lineMultiple: 1.6
        wrapMode: Text.Wrap
        Accessible.ignored: true
    }
}
