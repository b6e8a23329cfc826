import QtQuick
import Vesko.Design

// A heading of the About page: the page's title (18 points, 20 below) or a section's heading
// (16.5 points, 36 above and 8 below), in the settings pages' heading style.
Item {
    id: root

    required property string text
    property bool isSectionBreak: false

    readonly property real size: root.isSectionBreak ? 16.5 : 18

    implicitWidth: label.implicitWidth
    implicitHeight: label.implicitHeight + (root.isSectionBreak ? 36 + 8 : 20)

    VeskoText {
        id: label
        y: root.isSectionBreak ? 36 : 0
        width: root.width
        text: root.text
        font: {
            const face = Theme.appFont("Satoshi-Bold", root.size)
            face.letterSpacing = -0.01 * root.size
            return face
        }
        color: Theme.neutral900
        Accessible.role: Accessible.Heading
    }
}
