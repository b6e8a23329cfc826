import QtQuick
import Vesko.Design
import Vesko.Settings

// A section heading of the Browse tab ("Calendar and email", "Productivity").
Item {
    id: root

    required property string text
    property bool isFirst: false

    implicitWidth: label.implicitWidth
    implicitHeight: (root.isFirst ? 0 : 36) + label.implicitHeight + 8
    Accessible.role: Accessible.Heading
    Accessible.name: root.text

    SettingsLabel {
        id: label
        y: root.isFirst ? 0 : 36
        width: root.width
        text: root.text
        face: "Satoshi-Bold"
        size: 16.5
        tracking: -0.165
        lineMultiple: 1.6
        Accessible.ignored: true
    }
}
