import QtQuick
import QtQuick.Layouts
import Vesko.Design
import Vesko.Recorder

// The floating meeting card: the prompt for a detected meeting, the recording controls (in full,
// or folded into a pill while the pointer is away) and the saving notice. Every click goes back
// to the card model; the window around it re-measures when the model asks. The card sits in a
// 12-point margin that its shadow falls into; where the window cannot be transparent there is no
// shadow and the window is cut to the card (`cardRect`, `cardRadius`).
Item {
    id: root

    // A MeetingCardModel (or an object with its properties and invokables).
    required property var card
    required property bool shadowed

    readonly property bool compact: root.card.isCompact
    readonly property bool prompting: root.card.cardKind === MeetingCardModel.Prompt
    readonly property rect cardRect: Qt.rect(12, 12, face.width, face.height)
    readonly property real cardRadius: root.compact ? face.height / 2 : 14
    // What shows at the card's rounded edge where the window is cut to its shape.
    readonly property color surfaceColor: Theme.surface

    implicitWidth: face.width + 24
    implicitHeight: face.height + 24

    Accessible.role: Accessible.Grouping
    Accessible.name: "Vesko meeting recorder"

    HoverHandler {
        id: hover
        onHoveredChanged: hover.hovered ? root.card.pointerEntered() : root.card.pointerLeft()
    }

    Item {
        id: face
        objectName: "cardFace"
        x: 12
        y: 12
        width: root.compact ? pill.implicitWidth : (root.prompting ? 264 : 324)
        height: root.compact ? 28 : full.implicitHeight + full.topInset + full.bottomInset

        // Only the card's shape casts the shadow: the content (the live dot redraws every frame)
        // stays out of the blur.
        ShadowStack {
            objectName: "cardShadow"
            anchors.fill: parent
            layers: !root.shadowed ? []
                  : root.compact ? [{ color: Theme.shadowTint(0x000000, 0.08), radius: 6, x: 0, y: 3 }]
                  : [{ color: Theme.shadowTint(0x000000, 0.14), radius: 12, x: 0, y: 8 }]

            Rectangle {
                objectName: "cardBackground"
                width: face.width
                height: face.height
                radius: root.cardRadius
                color: root.compact ? Qt.alpha(Theme.surface, 0.85) : Theme.surface
                border.width: 1
                border.color: Theme.borderTint(0x000000, 0.08)
                antialiasing: true
            }
        }

        MeetingCardPill {
            id: pill
            objectName: "pill"
            visible: root.compact
            height: 28
            card: root.card
        }

        Item {
            id: full

            readonly property real inset: root.prompting ? 11 : 14
            readonly property real topInset: root.prompting ? 11 : 14
            readonly property real bottomInset: root.prompting ? 10 : 12

            visible: !root.compact
            x: full.inset
            y: full.topInset
            width: face.width - 2 * full.inset
            implicitHeight: layouts.implicitHeight

            Column {
                id: layouts
                width: full.width

                MeetingCardPrompt {
                    objectName: "prompt"
                    width: layouts.width
                    visible: root.card.cardKind === MeetingCardModel.Prompt
                    card: root.card
                }

                MeetingCardRecording {
                    objectName: "recording"
                    width: layouts.width
                    visible: root.card.cardKind === MeetingCardModel.Recording && !root.compact
                    card: root.card
                }

                MeetingCardSaving {
                    objectName: "saving"
                    width: layouts.width
                    visible: root.card.cardKind === MeetingCardModel.Saving
                    card: root.card
                }
            }
        }
    }
}
