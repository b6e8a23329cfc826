import QtQuick
import Vesko.Ask
import Vesko.Design

// The line under the drawer's header naming the note the drawer answers about.
Rectangle {
    id: root

    required property AskVeskoDrawerModel model

    implicitHeight: Math.max(label.implicitHeight, noteTitle.implicitHeight) + 18 + 1
    color: Theme.surfaceSubtle

    Text {
        id: label
        x: 20
        anchors.verticalCenter: parent.verticalCenter
        anchors.verticalCenterOffset: -0.5
        text: qsTr("CONTEXT:")
        textFormat: Text.PlainText
        font: {
            const face = Theme.appFont("Satoshi-Bold", 11)
            face.letterSpacing = 0.33
            return face
        }
        color: Theme.neutral500
        Accessible.ignored: true
    }
    Text {
        id: noteTitle
        objectName: "contextTitle"
        anchors.left: label.right
        anchors.leftMargin: 6
        anchors.right: parent.right
        anchors.rightMargin: 20
        anchors.verticalCenter: label.verticalCenter
        text: root.model.contextTitle
        textFormat: Text.PlainText
        elide: Text.ElideRight
        maximumLineCount: 1
        font: {
            const face = Theme.appFont("Satoshi-Bold", 12)
            face.letterSpacing = -0.12
            return face
        }
        color: Theme.ink
        Accessible.role: Accessible.StaticText
        Accessible.name: qsTr("Context: %1").arg(text)
    }

    Rectangle {
        anchors.bottom: parent.bottom
        width: parent.width
        height: 1
        color: Theme.divider
    }
}
