import QtQuick
import QtQuick.Shapes
import Vesko.ActionItems
import Vesko.Design

// A person's initial on a coloured disc, 20 points across: the ink disc for the user ("You",
// "me"), a palette colour chosen by the name for anyone else, a dashed ring for nobody.
Item {
    id: root

    property string name

    readonly property string trimmed: root.name.trim()
    readonly property bool isNobody: root.trimmed === ""
    readonly property bool isUser: ActionItemsLook.isUser(root.trimmed)
    readonly property int paletteIndex: ActionItemsLook.avatarIndex(root.trimmed)

    implicitWidth: 20
    implicitHeight: 20
    Accessible.ignored: true

    Rectangle {
        objectName: "avatarDisc"
        anchors.fill: parent
        visible: !root.isNobody
        radius: width / 2
        color: root.isUser ? Theme.neutral900 : Theme.token("avatarPalette" + root.paletteIndex + "Fill")

        Text {
            objectName: "avatarInitial"
            anchors.centerIn: parent
            text: ActionItemsLook.avatarInitial(root.trimmed)
            textFormat: Text.PlainText
            font: Theme.variableFont("Inter-Regular", 10.5, 600, 14)
            color: root.isUser ? Theme.onInk : Theme.token("avatarPalette" + root.paletteIndex + "Ink")
        }
    }

    // A 12-point ring, dashed 2.4 on and 2.4 off.
    Shape {
        objectName: "avatarRing"
        anchors.fill: parent
        visible: root.isNobody
        layer.enabled: true
        layer.samples: 4

        ShapePath {
            strokeColor: Theme.neutral400
            strokeWidth: 1.5
            fillColor: "transparent"
            strokeStyle: ShapePath.DashLine
            dashPattern: [1.6, 1.6]
            capStyle: ShapePath.FlatCap
            PathAngleArc {
                centerX: root.width / 2
                centerY: root.height / 2
                radiusX: 6 - 0.75
                radiusY: 6 - 0.75
                startAngle: 0
                sweepAngle: 360
            }
        }
    }
}
