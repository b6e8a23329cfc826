import QtQuick
import QtQuick.Layouts
import Vesko.Design
import Vesko.Recorder

// The notice while a finished recording is mixed and handed to the workspace.
RowLayout {
    id: root

    required property var card

    spacing: 12

    Item {
        Layout.preferredWidth: 18
        Layout.preferredHeight: 18

        RingSpinner {
            visible: root.card.panelShown
            size: 18
            lineWidth: 2
            track: Qt.alpha(Theme.accent, 0.2)
            arc: Theme.accent
            period: 0.8
        }
    }

    Column {
        Layout.fillWidth: true
        spacing: 2

        Text {
            objectName: "savingTitle"
            width: parent.width
            wrapMode: Text.WordWrap
            text: "Saving your recording…"
            textFormat: Text.PlainText
            font: Theme.appFont("Satoshi-Bold", 14.5)
            color: Theme.ink
            Accessible.role: Accessible.StaticText
            Accessible.name: text
        }

        Text {
            width: parent.width
            wrapMode: Text.WordWrap
            text: "Your notes will be ready in Vesko shortly."
            textFormat: Text.PlainText
            font: Theme.appFont("Satoshi-Regular", 12.5)
            color: Theme.neutral500
            Accessible.role: Accessible.StaticText
            Accessible.name: text
        }
    }

    MeetingCardLink {
        objectName: "openVeskoLink"
        words: "Open Vesko"
        onClicked: root.card.perform(5)
    }
}
