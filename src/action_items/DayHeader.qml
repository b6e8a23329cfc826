import QtQuick
import Vesko.Design

// The header of one day of the list, pinned at the top while its day scrolls: the day's title,
// a short date beside a recent day, and how many of its items are done.
Item {
    id: root

    required property string title
    // "Mar 4" beside the title of a recent day; empty otherwise.
    required property string caption
    required property string progress

    implicitHeight: 18 + titleText.implicitHeight + 10

    // The header's ground reaches 10 points past the rows on either side.
    Rectangle {
        x: -10
        width: root.width + 20
        height: root.height
        color: Qt.alpha(Theme.paper, 0.96)

        Rectangle {
            anchors.bottom: parent.bottom
            width: parent.width
            height: 1
            color: Theme.token("hubHairline")
        }
    }

    Text {
        id: titleText
        objectName: "dayTitle"
        x: 0
        y: 18
        text: root.title
        textFormat: Text.PlainText
        font: {
            const face = Theme.variableFont("Inter-Regular", 15, 600, 15);
            face.letterSpacing = -0.18;
            return face;
        }
        color: Theme.neutral900
        Accessible.role: Accessible.Heading
        Accessible.name: root.caption !== "" ? root.title + ", " + root.caption : root.title
    }

    Text {
        objectName: "dayCaption"
        x: titleText.width + 8
        anchors.baseline: titleText.baseline
        visible: root.caption !== ""
        text: root.caption
        textFormat: Text.PlainText
        font: Theme.variableFont("Inter-Regular", 13, 450, 14)
        color: Theme.neutral400
        Accessible.ignored: true
    }

    TabularDigitsText {
        objectName: "dayProgress"
        x: root.width - width
        anchors.baseline: titleText.baseline
        text: root.progress
        font: Theme.variableFont("Inter-Regular", 12, 400, 14)
        color: Theme.neutral400
    }
}
