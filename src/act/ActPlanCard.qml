import QtQuick
import Vesko.Act
import Vesko.Design

// The plan card under an assistant reply that proposes a plan: header, steps, the output panel,
// the stale-draft note and, by the plan's state, the cancelled line, the outcome row or the hints,
// connection prompts and action row. Everything it shows comes from its card model, which the
// thread screen keeps by message id; every control calls one operation of it.
Item {
    id: root

    required property ActPlanCardModel card
    readonly property ActPlanPalette colors: ActPlanPalette { dark: Theme.dark }

    implicitWidth: 540
    implicitHeight: content.implicitHeight + 32
    opacity: root.card.opacity
    Accessible.role: Accessible.Grouping
    Accessible.name: root.card.accessibleName

    // A cancelled card fades to 0.62 as its state changes.
    Behavior on opacity {
        ActEase { seconds: 0.2; fades: true }
    }

    ShadowStack {
        anchors.fill: parent
        layers: [
            { color: Theme.shadowTint(0x000000, 0.04), radius: 1, x: 0, y: 1 },
            { color: Theme.shadowTint(0x000000, 0.05), radius: 12, x: 0, y: 6 }
        ]

        Rectangle {
            objectName: "cardSurface"
            width: root.width
            height: root.height
            radius: 22
            color: root.colors.surface
            border.width: 1
            border.color: root.colors.border
        }
    }

    Column {
        id: content
        x: 18
        y: 16
        width: root.width - 36
        spacing: 0

        ActPlanHeader {
            width: content.width
            card: root.card
            colors: root.colors
        }

        Column {
            objectName: "steps"
            width: content.width
            topPadding: 12
            bottomPadding: 14
            spacing: 2

            Repeater {
                model: root.card.steps

                ActPlanStepRow {
                    required property var modelData
                    width: content.width
                    label: modelData.label
                    done: modelData.done
                    needsBadge: modelData.needsBadge
                    colors: root.colors
                }
            }
        }

        Rectangle {
            objectName: "outputPanel"
            width: content.width
            height: section.implicitHeight + 16
            radius: 14
            color: root.colors.outputPanel

            ActPlanOutputSection {
                id: section
                x: 14
                y: 4
                width: parent.width - 28
                card: root.card
                colors: root.colors
            }
        }

        Item {
            objectName: "staleNote"
            visible: root.card.staleNote !== ""
            width: content.width
            height: visible ? staleBox.height + 12 : 0

            Rectangle {
                id: staleBox
                y: 12

                FontMetrics {
                    id: staleMetrics
                    font: staleText.font
                }
                width: parent.width
                height: staleText.implicitHeight + 18
                radius: 12
                color: root.colors.staleFill

                VeskoText {
                    id: staleText
                    x: 12
                    y: 9
                    width: parent.width - 24
                    text: root.card.staleNote
                    wrapMode: Text.Wrap
                    // Its lines 2 apart.
                    lineHeightMode: Text.FixedHeight
                    lineHeight: Math.round(staleMetrics.height + 2)
                    font: Theme.variableFont("Inter-Regular", 13, 400, 14)
                    color: root.colors.staleText
                    Accessible.role: Accessible.StaticText
                    Accessible.name: text
                }
            }
        }

        ActPlanBottom {
            width: content.width
            card: root.card
            colors: root.colors
        }
    }
}
