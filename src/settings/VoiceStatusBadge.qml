import QtQuick
import Vesko.Design

// The voice card's status: a green "Active" with a check mark, or a grey "Not enrolled".
Rectangle {
    id: root

    property bool enrolled: false

    implicitWidth: row.implicitWidth + 14
    implicitHeight: row.implicitHeight + 2
    radius: height / 2
    color: root.enrolled ? Theme.token("voiceBadgeSurface") : Theme.neutral100
    border.width: root.enrolled ? 1 : 0
    border.color: Theme.token("voiceBadgeBorder")
    Accessible.role: Accessible.StaticText
    Accessible.name: label.text

    Row {
        id: row
        anchors.centerIn: parent
        spacing: 4

        VeskoIcon {
            anchors.verticalCenter: parent.verticalCenter
            visible: root.enrolled
            name: "check"
            size: 10
            lineWidth: 3
            roundCaps: true
            color: Theme.success
            Accessible.ignored: true
        }

        SettingsLabel {
            id: label
            objectName: "badgeLabel"
            text: root.enrolled ? qsTr("Active") : qsTr("Not enrolled")
            face: root.enrolled ? "Satoshi-Bold" : "Satoshi-Medium"
            size: 11
            color: root.enrolled ? Theme.success : Theme.neutral500
            Accessible.ignored: true
        }
    }
}
