import QtQuick
import Vesko.Act
import Vesko.Design

// The message a reply answers, above the reply; a click jumps to it.
Column {
    id: root

    required property string quoteText
    required property string quoteRole
    property bool alignTrailing: false
    property real maxWidth: 400

    signal tapped()

    Accessible.role: Accessible.Button
    Accessible.name: ActScreen.replyQuoteAccessibleName(root.quoteRole, root.quoteText)

    HoverButton {
        id: button
        objectName: "replyQuote"
        anchors.right: root.alignTrailing ? parent.right : undefined
        radius: 16
        Accessible.name: root.Accessible.name
        tooltipTitle: qsTr("Show the original message")
        Accessible.description: button.tooltipTitle
        onClicked: root.tapped()

        Rectangle {
            width: Math.min(root.maxWidth, quote.implicitWidth + 24)
            height: quote.implicitHeight + 12
            radius: 16
            color: "transparent"
            border.width: 1
            border.color: button.lit ? Qt.alpha(Theme.token("actSecondary"), 0.45)
                                     : Theme.token("actHairline")
            Behavior on border.color { ActEase {} }

            VeskoText {
                id: quote
                x: 12
                y: 6
                width: Math.min(root.maxWidth - 24, implicitWidth)
                text: root.quoteText
                maximumLineCount: 2
                elide: Text.ElideRight
                wrapMode: Text.Wrap
                font: Theme.variableFont("Inter-Regular", 13.5, 400, 14)
                color: button.lit ? Theme.token("actQuietHoverText") : Theme.token("actSecondary")
                Behavior on color { ActEase {} }
                Accessible.ignored: true
            }
        }
    }

    Item {
        width: root.width
        height: 9

        Rectangle {
            width: 2
            height: 9
            radius: 1
            color: Theme.token("actHairline")
            x: root.alignTrailing ? parent.width - 22 - width : 22
        }
    }
}
