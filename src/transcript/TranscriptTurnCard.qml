import QtQuick
import Vesko.Design
import Vesko.Transcript

// One turn of the transcript: the speaker's pill (or the speaker editor in its place), the time
// range, and the spoken text in full. A click anywhere else on the card plays from the turn's
// start, unless the speaker is being edited. The turn under the playback position is tinted.
Item {
    id: root

    required property int turnIndex
    required property string label
    required property string colorToken
    required property string text
    required property string timeRange
    required property string jumpToolTip
    required property string pillAccessibleName
    required property bool isActive
    required property bool isEditing
    // Built only while the turn is being edited.
    property Component editor: null

    signal seek
    signal editSpeaker

    implicitHeight: column.implicitHeight + 24
    Accessible.role: Accessible.ListItem
    Accessible.name: root.label + ", " + root.timeRange
    Accessible.description: root.text
    Accessible.onPressAction: root.seek()

    // The highlight's shadow fades with its tint and border; it exists only while it shows, so
    // the many cards at rest draw none.
    property real highlight: root.isActive ? 1 : 0
    Behavior on highlight {
        NumberAnimation {
            duration: Theme.motion(60)
            easing.type: Easing.Bezier
            easing.bezierCurve: Theme.easeInOutCurve
        }
    }

    Loader {
        objectName: "activeShadow"
        anchors.fill: parent
        active: root.highlight > 0
        sourceComponent: ShadowStack {
            layers: [{ color: Qt.alpha(Theme.accent, 0.08 * root.highlight), radius: 8, x: 0, y: 4 }]

            Rectangle {
                width: root.width
                height: root.height
                radius: 10
                color: Theme.paper
            }
        }
    }

    Rectangle {
        objectName: "cardBackground"
        anchors.fill: parent
        radius: 10
        color: root.isActive ? Qt.alpha(Theme.accent, 0.07)
                             : Theme.borderTint(0x000000, 0.02)
        border.width: 1
        border.color: root.isActive ? Qt.alpha(Theme.accent, 0.4)
                                    : Theme.borderTint(0x000000, 0.04)

        Behavior on color {
            ColorAnimation {
                duration: Theme.motion(60)
                easing.type: Easing.Bezier
                easing.bezierCurve: Theme.easeInOutCurve
            }
        }
        Behavior on border.color {
            ColorAnimation {
                duration: Theme.motion(60)
                easing.type: Easing.Bezier
                easing.bezierCurve: Theme.easeInOutCurve
            }
        }
    }

    MouseArea {
        id: cardArea
        objectName: "cardArea"
        anchors.fill: parent
        hoverEnabled: true
        onClicked: {
            if (!root.isEditing)
                root.seek();
        }
    }

    HoverHelp {
        objectName: "helpTip"
        helpText: qsTr("Click to jump audio to this segment")
        shown: cardArea.containsMouse
    }

    Column {
        id: column
        x: 16
        y: 12
        width: root.width - 32
        spacing: 6

        Item {
            width: column.width
            height: Math.max(header.height, chip.implicitHeight)
            z: 1

            Item {
                id: header
                width: root.isEditing ? editorLoader.implicitWidth : pill.implicitWidth
                height: root.isEditing ? editorLoader.implicitHeight : pill.implicitHeight

                SpeakerPill {
                    id: pill
                    objectName: "speakerPill"
                    visible: !root.isEditing
                    width: implicitWidth
                    height: implicitHeight
                    speakerName: root.label
                    dotColor: Theme.token(root.colorToken)
                    accessibleName: root.pillAccessibleName
                    onClicked: root.editSpeaker()
                }

                Loader {
                    id: editorLoader
                    objectName: "editorLoader"
                    active: root.isEditing && root.editor !== null
                    sourceComponent: root.editor
                }
            }

            TimestampChip {
                id: chip
                objectName: "timestampChip"
                anchors.right: parent.right
                anchors.verticalCenter: root.isEditing ? undefined : parent.verticalCenter
                width: implicitWidth
                height: implicitHeight
                timeRange: root.timeRange
                helpText: root.jumpToolTip
                onClicked: root.seek()
            }
        }

        Text {
            objectName: "turnText"
            width: column.width
            text: root.text
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            font: Theme.appFont("Satoshi-Regular", 14.5)
            lineHeightMode: Text.FixedHeight
            lineHeight: textMetrics.height + 5.8
            color: Theme.neutral700

            FontMetrics {
                id: textMetrics
                font: Theme.appFont("Satoshi-Regular", 14.5)
            }
        }
    }
}
