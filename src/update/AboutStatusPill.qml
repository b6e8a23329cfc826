import QtQuick
import Vesko.Design
import Vesko.Update

// The About page's status, in a capsule: a leading mark (a spinner, a check mark or a dot) and
// one line of text, coloured by its tone. It reads as one text.
Rectangle {
    id: root

    required property string text
    required property int tone
    required property bool showsSpinner

    readonly property bool strong: root.tone === AboutUpdateModel.Accent
                                   || root.tone === AboutUpdateModel.Negative

    implicitWidth: row.implicitWidth + 18
    implicitHeight: row.implicitHeight + 8
    radius: height / 2
    color: Theme.surface
    border.width: 1
    border.color: root.strong ? Theme.neutral300 : Theme.neutral200

    Accessible.role: Accessible.StaticText
    Accessible.name: root.text

    Row {
        id: row
        x: 9
        y: 4
        spacing: 6

        RingSpinner {
            objectName: "pillSpinner"
            anchors.verticalCenter: parent.verticalCenter
            visible: root.showsSpinner
            size: 9
            lineWidth: 1.5
            track: Theme.fillStrong
            arc: Theme.neutral500
            period: 0.7
            Accessible.ignored: true
        }
        VeskoIcon {
            objectName: "pillCheck"
            anchors.verticalCenter: parent.verticalCenter
            visible: !root.showsSpinner && root.tone === AboutUpdateModel.Positive
            name: "luCheck"
            size: 11
            lineWidth: 2.25
            roundCaps: true
            color: Theme.neutral500
        }
        Rectangle {
            objectName: "pillDot"
            anchors.verticalCenter: parent.verticalCenter
            visible: !root.showsSpinner && root.tone !== AboutUpdateModel.Positive
            width: 6
            height: 6
            radius: 3
            color: root.strong ? Theme.neutral900 : Theme.neutral400
        }
        VeskoText {
            objectName: "pillText"
            anchors.verticalCenter: parent.verticalCenter
            text: root.text
            font: Theme.appFont("Satoshi-Medium", 12)
            color: root.strong ? Theme.neutral900 : Theme.neutral600
            maximumLineCount: 1
            Accessible.ignored: true
        }
    }
}
