import QtQuick
import Vesko.Design

// One item of a tab's menu: an icon, a label and a hint below it.
HoverButton {
    id: root

    required iconName
    required property string caption
    required property string hint
    required property bool isEnabled

    signal activated

    enabled: root.isEnabled
    opacity: root.isEnabled ? 1 : 0.45
    implicitWidth: 244
    implicitHeight: column.implicitHeight + 18
    activeFocusOnTab: true
    onClicked: root.activated()
    Accessible.name: root.caption
    Accessible.description: root.hint
    Keys.onSpacePressed: root.activated()
    Keys.onReturnPressed: root.activated()

    // A disabled item shows no hover.
    Rectangle {
        objectName: "itemFace"
        anchors.fill: parent
        radius: 9
        color: Qt.alpha(Theme.tabSelected, root.lit ? 1 : 0)

        Behavior on color { ColorAnimation { duration: Theme.quickEaseDuration; easing.type: Easing.Bezier; easing.bezierCurve: Theme.quickEaseCurve } }
    }

    VeskoIcon {
        x: 11
        y: 9 + 2
        name: root.iconName
        size: 14
        lineWidth: 2
        roundCaps: true
        color: Theme.neutral500
        Accessible.ignored: true
    }

    Column {
        id: column
        x: 11 + 14 + 10
        y: 9
        width: root.width - x - 11
        spacing: 1

        Text {
            width: parent.width
            text: root.caption
            textFormat: Text.PlainText
            font: {
                const face = Theme.appFont("Satoshi-Bold", 13);
                face.letterSpacing = -0.156;
                return face;
            }
            color: Theme.ink
        }
        Text {
            width: parent.width
            text: root.hint
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            font: Theme.appFont("Satoshi-Regular", 11.5)
            color: Theme.neutral400
        }
    }
}
