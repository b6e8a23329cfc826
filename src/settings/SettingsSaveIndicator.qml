import QtQuick
import Vesko.Design

// "Saving" with a small spinner while a setting is being saved, "Saved" with a check mark once it
// is; one element for the screen reader. Its owner decides when it shows.
Row {
    id: root

    required property bool isSaving

    spacing: 4
    topPadding: 2
    bottomPadding: 2
    leftPadding: 4
    rightPadding: 4

    Accessible.role: Accessible.StaticText
    Accessible.name: label.text

    Item {
        width: root.isSaving ? 10 : 12
        height: label.height
        anchors.verticalCenter: parent.verticalCenter

        RingSpinner {
            objectName: "savingSpinner"
            anchors.centerIn: parent
            visible: root.isSaving
            size: 10
            lineWidth: 1.5
            track: Theme.fillStrong
            arc: Theme.neutral500
            period: 0.7
            Accessible.ignored: true
        }

        VeskoIcon {
            objectName: "savedCheck"
            anchors.centerIn: parent
            visible: !root.isSaving
            name: "check"
            size: 12
            lineWidth: 1.75
            roundCaps: true
            color: Theme.neutral500
            Accessible.ignored: true
        }
    }

    SettingsLabel {
        id: label
        objectName: "saveLabel"
        anchors.verticalCenter: parent.verticalCenter
        text: root.isSaving ? qsTr("Saving") : qsTr("Saved")
        size: 12
        color: Theme.neutral500
        Accessible.ignored: true
    }
}
