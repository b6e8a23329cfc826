import QtQuick
import Vesko.Design
import Vesko.Recorder

// One source's level as twelve bars after its name; the bars share the width left equally.
Item {
    id: root

    required property string label
    required property real level
    readonly property int litCount: RecorderRules.litCount(root.level)

    implicitWidth: 200
    implicitHeight: Math.max(nameText.implicitHeight, 8)

    Accessible.role: Accessible.Indicator
    Accessible.name: root.label + " level"

    Text {
        id: nameText
        objectName: "meterLabel"
        width: 40
        anchors.verticalCenter: parent.verticalCenter
        text: root.label
        textFormat: Text.PlainText
        elide: Text.ElideRight
        font: Theme.appFont("Satoshi-Bold", 11.5)
        color: Theme.token("neutral500")
        Accessible.ignored: true
    }

    Row {
        id: bars
        anchors.left: nameText.right
        anchors.leftMargin: 8
        anchors.right: parent.right
        anchors.verticalCenter: parent.verticalCenter
        spacing: 2

        Repeater {
            model: 12
            delegate: Rectangle {
                required property int index
                objectName: "bar" + index
                width: (bars.width - bars.spacing * 11) / 12
                height: 8
                radius: 2
                color: index < root.litCount ? Theme.token("accent") : Theme.token("neutral200")
                Accessible.ignored: true
            }
        }
    }
}
