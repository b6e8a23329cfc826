import QtQuick
import QtQuick.Layouts
import Vesko.Design
import Vesko.Recorder

// The offer to record a meeting that has just been detected.
Column {
    id: root

    required property var card

    spacing: 10

    RowLayout {
        width: root.width
        spacing: 9

        VeskoLogo {
            size: 20
            cornerRadius: 0
            variant: VeskoLogo.Dark
            Layout.preferredWidth: 20
            Layout.preferredHeight: 20
        }

        Text {
            objectName: "promptTitle"
            Layout.fillWidth: true
            text: root.card.promptTitle
            textFormat: Text.PlainText
            elide: Text.ElideRight
            maximumLineCount: 1
            font: Theme.appFont("Satoshi-Bold", 13.5)
            color: Theme.ink
            Accessible.role: Accessible.StaticText
            Accessible.name: text
        }

        HoverButton {
            id: close
            objectName: "closeButton"
            Accessible.name: "Not now"
            onClicked: root.card.perform(1)

            Rectangle {
                width: 20
                height: 20
                radius: 6
                color: close.lit ? Theme.neutral100 : "transparent"
                Behavior on color { ColorAnimation { duration: Theme.quickEaseDuration; easing.type: Easing.Bezier; easing.bezierCurve: Theme.quickEaseCurve } }

                VeskoIcon {
                    anchors.centerIn: parent
                    name: "luX"
                    size: 12
                    lineWidth: 2
                    roundCaps: true
                    color: close.lit ? Theme.ink : Theme.neutral400
                    Behavior on color { ColorAnimation { duration: Theme.quickEaseDuration; easing.type: Easing.Bezier; easing.bezierCurve: Theme.quickEaseCurve } }
                }
            }
        }
    }

    RowLayout {
        id: buttonRow
        width: root.width
        spacing: 8

        HoverButton {
            id: primary
            objectName: "primaryButton"
            Layout.fillWidth: true
            Accessible.name: root.card.signedIn ? "Start recording" : "Open Vesko"
            onClicked: root.card.primaryAction()

            // What the "Not now" button leaves of the row (not the button's own width, which
            // follows this face).
            Rectangle {
                width: buttonRow.width - notNow.implicitWidth - buttonRow.spacing
                height: Math.max(30, primaryLabel.implicitHeight)
                radius: 8
                color: primary.lit ? Theme.neutral800 : Theme.ink
                Behavior on color { ColorAnimation { duration: Theme.quickEaseDuration; easing.type: Easing.Bezier; easing.bezierCurve: Theme.quickEaseCurve } }

                Row {
                    id: primaryLabel
                    anchors.centerIn: parent
                    spacing: 7

                    Rectangle {
                        objectName: "recordDot"
                        visible: root.card.signedIn
                        anchors.verticalCenter: parent.verticalCenter
                        width: 7
                        height: 7
                        radius: 3.5
                        color: Theme.dangerBright
                    }

                    Text {
                        objectName: "primaryText"
                        anchors.verticalCenter: parent.verticalCenter
                        text: root.card.signedIn ? "Start recording" : "Open Vesko"
                        textFormat: Text.PlainText
                        font: Theme.appFont("Satoshi-Bold", 12.5)
                        color: Theme.onInk
                        Accessible.ignored: true
                    }
                }
            }
        }

        HoverButton {
            id: notNow
            objectName: "notNowButton"
            Accessible.name: "Not now"
            onClicked: root.card.perform(1)

            Rectangle {
                implicitWidth: notNowText.implicitWidth + 24
                width: implicitWidth
                height: 30
                radius: 8
                color: notNow.lit ? Theme.rowHover : Theme.surface
                Behavior on color { ColorAnimation { duration: Theme.quickEaseDuration; easing.type: Easing.Bezier; easing.bezierCurve: Theme.quickEaseCurve } }
                border.width: 1
                border.color: Theme.border

                Text {
                    id: notNowText
                    anchors.centerIn: parent
                    text: "Not now"
                    textFormat: Text.PlainText
                    font: Theme.appFont("Satoshi-Medium", 12.5)
                    color: Theme.neutral700
                    Accessible.ignored: true
                }
            }
        }
    }

    MeetingCardLink {
        objectName: "neverAskLink"
        visible: root.card.showsNeverAsk
        words: root.card.neverAskText
        labelFont: Theme.appFont("Satoshi-Medium", 12)
        labelColor: Theme.neutral500
        onClicked: root.card.perform(2)
    }
}
