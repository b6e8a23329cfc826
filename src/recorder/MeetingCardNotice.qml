import QtQuick
import QtQuick.Layouts
import Vesko.Design

// One notice line of the recording card (the blocked-audio hint, the countdown): words, a gap,
// a link, on the card's quiet fill; the words and the link centred on each other, or standing on
// one baseline.
Rectangle {
    id: root

    required property string message
    required property string linkLabel
    property bool baselineAligned: false
    signal linkClicked

    implicitHeight: line.implicitHeight + 14
    radius: 8
    color: Theme.surfaceMuted
    border.width: 1
    border.color: Theme.borderSoft

    RowLayout {
        id: line
        anchors.fill: parent
        anchors.leftMargin: 10
        anchors.rightMargin: 10
        anchors.topMargin: 7
        anchors.bottomMargin: 7
        spacing: 8

        Text {
            objectName: "noticeText"
            Layout.fillWidth: true
            Layout.alignment: root.baselineAligned ? Qt.AlignBaseline : Qt.AlignVCenter
            text: root.message
            textFormat: Text.PlainText
            wrapMode: Text.WordWrap
            font: Theme.appFont("Satoshi-Regular", 12.5)
            color: Theme.neutral600
            Accessible.role: Accessible.StaticText
            Accessible.name: root.message
        }

        MeetingCardLink {
            objectName: "noticeLink"
            Layout.alignment: root.baselineAligned ? Qt.AlignBaseline : Qt.AlignVCenter
            words: root.linkLabel
            onClicked: root.linkClicked()
        }
    }
}
