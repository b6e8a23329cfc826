import QtQuick
import Vesko.Design

// The line shown until the connections have loaded once.
Item {
    id: root

    implicitWidth: row.implicitWidth
    implicitHeight: row.implicitHeight + 28

    Row {
        id: row
        y: 14
        spacing: 8

        RingSpinner {
            anchors.verticalCenter: parent.verticalCenter
            size: 12
            lineWidth: 1.5
            track: Theme.fillStrong
            arc: Theme.neutral500
            period: 0.7
            spinning: root.visible
        }

        Text {
            anchors.verticalCenter: parent.verticalCenter
            text: qsTr("Loading\u2026")
            textFormat: Text.PlainText
            font: Theme.appFont("Satoshi-Regular", 13)
            color: Theme.neutral500
            Accessible.role: Accessible.StaticText
            Accessible.name: text
        }
    }
}
