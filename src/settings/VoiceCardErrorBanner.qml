import QtQuick
import Vesko.Design

// A failure of the voice card, in red on a pale red box.
Rectangle {
    id: root

    required property string message

    implicitHeight: text.implicitHeight + 16
    radius: 8
    color: Theme.dangerSurface
    border.width: 1
    border.color: Theme.dangerBorder
    Accessible.role: Accessible.StaticText
    Accessible.name: root.message

    SettingsLabel {
        id: text
        objectName: "errorText"
        x: 10
        y: 8
        width: root.width - 20
        text: root.message
        size: 12.5
        lineMultiple: 1.45
        color: Theme.dangerStrong
        wrapMode: Text.Wrap
        Accessible.ignored: true
    }
}
