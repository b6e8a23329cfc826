import QtQuick
import Vesko.Design
import Vesko.Transcript

// The speed control of the player bar: the speed in use ("1x", "1.25x") and a chevron; a click
// opens the speed menu under it, flush with its trailing edge. A speed other than 1x stays
// marked.
HoverButton {
    id: root

    required property AudioWavePlayerModel bar

    readonly property bool emphasised: root.hovered || root.bar.isSpeedMenuOpen || root.bar.isSpeedChanged

    implicitWidth: content.implicitWidth + 14
    implicitHeight: 26
    activeFocusOnTab: true
    onClicked: root.bar.toggleSpeedMenu()
    Accessible.name: qsTr("Playback speed")
    Accessible.description: root.bar.speedText
    Accessible.role: Accessible.ButtonMenu

    Rectangle {
        objectName: "speedBackground"
        anchors.fill: parent
        radius: height / 2
        color: root.hovered || root.bar.isSpeedMenuOpen ? Theme.neutral100
             : root.bar.isSpeedChanged ? Theme.rowHover : Theme.token("clear")
             Behavior on color { ColorAnimation { duration: Theme.quickEaseDuration; easing.type: Easing.Bezier; easing.bezierCurve: Theme.quickEaseCurve } }
    }

    Row {
        id: content
        x: 7
        anchors.verticalCenter: parent.verticalCenter
        spacing: 2.5

        Text {
            objectName: "speedText"
            anchors.verticalCenter: parent.verticalCenter
            text: root.bar.speedText
            textFormat: Text.PlainText
            font: Theme.systemFont(11.5, 600)
            color: root.emphasised ? Theme.neutral900 : Theme.neutral600
            Behavior on color { ColorAnimation { duration: Theme.quickEaseDuration; easing.type: Easing.Bezier; easing.bezierCurve: Theme.quickEaseCurve } }
        }

        VeskoIcon {
            objectName: "speedChevron"
            anchors.verticalCenter: parent.verticalCenter
            name: "chevronDown"
            size: 10
            lineWidth: 2.5
            roundCaps: true
            color: Theme.neutral500
            rotation: root.bar.isSpeedMenuOpen ? 180 : 0

            Behavior on rotation {
                NumberAnimation {
                    duration: Theme.motion(150)
                    easing.type: Easing.Bezier
                    easing.bezierCurve: Theme.easeInOutCurve
                }
            }
        }
    }

    HoverHelp {
        objectName: "helpTip"
        helpText: root.bar.speedToolTip
        shown: root.hovered
    }

    FloatingMenuModifier {
        id: floatingMenu
        objectName: "speedMenuModifier"
        alignment: Qt.AlignBottom | Qt.AlignRight
        anchor: Qt.point(1, 0)
        offset: Qt.size(0, 8)
        closesOnEscape: true
        menu: Component {
            SpeedMenu {
                bar: root.bar
            }
        }
        onDismissed: root.bar.isSpeedMenuOpen = false
    }

    Binding {
        target: floatingMenu
        property: "isPresented"
        value: root.bar.isSpeedMenuOpen
    }
}
