import QtQuick

// One character of the clock: a digit centred in a cell of the widest digit's width, anything
// else at its own width.
Item {
    id: root

    required property string modelData
    required property font font
    required property color color
    required property real digitWidth

    readonly property bool isDigit: root.modelData >= "0" && root.modelData <= "9"

    width: root.isDigit ? root.digitWidth : glyph.implicitWidth
    height: glyph.implicitHeight
    Accessible.ignored: true

    Text {
        id: glyph
        anchors.horizontalCenter: parent.horizontalCenter
        text: root.modelData
        textFormat: Text.PlainText
        font: root.font
        color: root.color
    }
}
