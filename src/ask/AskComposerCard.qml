import QtQuick
import Vesko.Ask
import Vesko.Ask.Widgets
import Vesko.Design
import Vesko.Dictation
import Vesko.Store

// The welcome view's composer: the one-line field (the card's child) with the microphone and
// send buttons beside it; while dictating, the field over the dictation controls, with the
// border hidden and the glow following the voice. The focus halo shows while the field has focus
// and nobody dictates.
Item {
    id: root

    required property WorkspaceStore store
    required property AskVeskoTabModel model
    required property bool compact
    property bool focused: false
    property real radius: 14
    default property alias field: fieldBox.data
    readonly property DictationController dictation: root.model.chat.dictation
    readonly property bool dictating: root.dictation.isDictating
    readonly property bool sendable: AskScreens.isSendable(root.model.chat.query)
    readonly property real sendSide: root.compact ? 30 : 32
    readonly property real fieldWidth: root.width - (root.compact ? 14 : 18) - 10
                                       - (root.dictating ? 0 : 32 + 8 + root.sendSide + 8)

    // How far the card is lifted by the focus, eased as the focus comes and goes.
    property real lift: root.focused ? 1 : 0

    implicitHeight: body.implicitHeight + 16

    Behavior on lift { NumberAnimation { duration: Theme.motion(150); easing.type: Easing.Bezier; easing.bezierCurve: Theme.quickEaseCurve } }

    Rectangle {
        objectName: "focusHalo"
        anchors.fill: parent
        anchors.margins: -3
        radius: root.radius + 3
        color: Theme.borderTint(0x18181B, 0.05)
        opacity: root.focused && !root.dictating ? 1 : 0
        Behavior on opacity { NumberAnimation { duration: Theme.motion(150); easing.type: Easing.Bezier; easing.bezierCurve: Theme.quickEaseCurve } }
    }

    DictationGlow {
        anchors.fill: parent
        meter: root.dictation.meter
        isActive: root.dictating
        accent: Theme.accent
        cornerRadius: root.radius

        // Lifted while focused: one wider, darker shadow in place of two close ones.
        ShadowStack {
            anchors.fill: parent
            layers: [
                { color: Theme.shadowTint(0x000000, 0.03 + 0.01 * root.lift), radius: 1.5 + 2.5 * root.lift,
                  x: 0, y: 1 + root.lift },
                { color: Theme.shadowTint(0x000000, 0.02 * (1 - root.lift)), radius: 1, x: 0, y: 1 }
            ]

            Rectangle {
                objectName: "cardSurface"
                width: root.width
                height: root.height
                radius: root.radius
                color: Theme.surface
            }
        }
        Rectangle {
            objectName: "cardBorder"
            anchors.fill: parent
            radius: root.radius
            color: "transparent"
            border.width: 1
            border.color: root.focused ? Theme.neutral400 : Theme.neutral200
            opacity: root.dictating ? 0 : 1
            Behavior on border.color { ColorAnimation { duration: Theme.motion(150); easing.type: Easing.Bezier; easing.bezierCurve: Theme.quickEaseCurve } }
            Behavior on opacity { NumberAnimation { duration: Theme.motion(150); easing.type: Easing.Bezier; easing.bezierCurve: Theme.quickEaseCurve } }
        }
    }

    Column {
        id: body
        x: root.compact ? 14 : 18
        y: 8
        width: root.width - x - 10
        spacing: 8

        Row {
            spacing: 8
            topPadding: root.dictating ? 4 : 0

            Item {
                id: fieldBox
                width: root.fieldWidth
                height: Math.max(32, childrenRect.height)
            }
            DictationMicButton {
                objectName: "micButton"
                visible: !root.dictating
                // What comes in with a change of dictation fades in; what goes leaves at once.
                opacity: root.dictating ? 0 : 1
                Behavior on opacity { NumberAnimation { duration: Theme.motion(150); easing.type: Easing.Bezier; easing.bezierCurve: Theme.quickEaseCurve } }
                anchors.verticalCenter: parent.verticalCenter
                size: 32
                iconSize: 17
                isListening: false
                isTranscribing: root.dictation.isTranscribing
                enabled: !root.model.chat.isAnswering && !root.dictation.isTranscribing
                onClicked: root.model.toggleDictation(root.store)
                onHoveredChanged: if (hovered) root.model.chat.prewarmDictation(root.store)
            }
            HoverButton {
                id: send
                objectName: "sendButton"
                visible: !root.dictating
                opacity: root.dictating ? 0 : 1
                Behavior on opacity { NumberAnimation { duration: Theme.motion(150); easing.type: Easing.Bezier; easing.bezierCurve: Theme.quickEaseCurve } }
                anchors.verticalCenter: parent.verticalCenter
                width: root.sendSide
                height: root.sendSide
                radius: root.compact ? 7 : 8
                enabled: root.sendable
                onClicked: root.model.send(root.store)
                Accessible.name: qsTr("Ask Vesko")

                HelpTip {
                    helpText: qsTr("Ask Vesko")
                    shown: send.hovered
                }
                Rectangle {
                    width: root.sendSide
                    height: root.sendSide
                    radius: send.radius
                    y: root.sendable && send.lit ? -1 : 0
                    opacity: root.sendable ? 1 : 0.55
                    color: !root.sendable ? Theme.neutral100 : send.lit ? Theme.neutral800 : Theme.neutral900
                    Behavior on color { ColorAnimation { duration: Theme.motion(150); easing.type: Easing.Bezier; easing.bezierCurve: Theme.quickEaseCurve } }
                    Behavior on opacity { NumberAnimation { duration: Theme.motion(150); easing.type: Easing.Bezier; easing.bezierCurve: Theme.quickEaseCurve } }

                    VeskoIcon {
                        anchors.centerIn: parent
                        width: 16
                        height: 16
                        name: "arrowUp"
                        size: 16
                        lineWidth: 2.4
                        roundCaps: true
                        color: root.sendable ? Theme.onInk : Theme.neutral400
                        Behavior on color { ColorAnimation { duration: Theme.motion(150); easing.type: Easing.Bezier; easing.bezierCurve: Theme.quickEaseCurve } }
                    }
                }
            }
        }

        DictationControls {
            objectName: "dictationControls"
            visible: root.dictating
            opacity: root.dictating ? 1 : 0
            Behavior on opacity { NumberAnimation { duration: Theme.motion(150); easing.type: Easing.Bezier; easing.bezierCurve: Theme.quickEaseCurve } }
            width: body.width
            dictation: root.dictation
            accent: Theme.accent
            size: 32
            canSend: !root.model.chat.isAnswering
            onSend: root.model.send(root.store)
        }
    }
}
