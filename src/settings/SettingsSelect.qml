import QtQuick
import Vesko.Design
import Vesko.Settings

// The settings' pop-up select: a rounded trigger with the current choice and a chevron, and,
// while open, a menu of the options 7 pt under the trigger's right edge, a check mark at the
// current one. Mouse and keyboard both work it (see SettingsSelectModel); a choice is only handed
// to the owner through `chosen`, and the select shows `value` as the owner sets it. While the
// menu is open the items around know it (SettingsMenuOpen), so that its row rises and the
// settings modal leaves Escape to it.
Item {
    id: root

    required property string value
    required property var options
    required property string accessibleLabel
    property bool disabled: false
    readonly property alias model: selectModel
    readonly property alias isOpen: selectModel.isOpen

    signal chosen(string value)

    implicitWidth: selectModel.triggerWidth
    implicitHeight: 33.6
    SettingsMenuOpen.open: selectModel.isOpen
    Accessible.role: Accessible.ComboBox
    Accessible.name: root.accessibleLabel
    // Qt Quick has no value of its own for a custom control: the choice is read with the hint.
    Accessible.description: selectModel.selectedLabel === ""
                            ? qsTr("Opens a list of options")
                            : qsTr("%1. Opens a list of options").arg(selectModel.selectedLabel)
    Accessible.focusable: true
    Accessible.focused: trigger.activeFocus
    Accessible.onPressAction: selectModel.toggleMenu()

    SettingsSelectModel {
        id: selectModel
        value: root.value
        options: root.options
        disabled: root.disabled
        onChangeRequested: value => root.chosen(value)
        onFocusTrigger: trigger.forceActiveFocus()
    }

    // The widths the trigger and the menu are measured from: the shown label as drawn, and the
    // widest option as drawn when chosen.
    Item {
        opacity: 0
        enabled: false
        Accessible.ignored: true

        Text {
            text: selectModel.selectedLabel
            textFormat: Text.PlainText
            font: trigger.labelFont
            onImplicitWidthChanged: selectModel.labelWidth = implicitWidth
            Component.onCompleted: selectModel.labelWidth = implicitWidth
        }

        Column {
            onImplicitWidthChanged: selectModel.optionsWidth = implicitWidth
            Component.onCompleted: selectModel.optionsWidth = implicitWidth

            Repeater {
                model: selectModel
                Text {
                    required property string optionLabel
                    text: optionLabel
                    textFormat: Text.PlainText
                    font: {
                        const face = Theme.variableFont("Inter-Regular", 13, 600, 14)
                        face.letterSpacing = -0.065
                        return face
                    }
                }
            }
        }
    }

    HoverButton {
        id: trigger
        objectName: "selectTrigger"

        readonly property bool highlighted: selectModel.isOpen || trigger.activeFocus
        readonly property font labelFont: {
            const face = Theme.variableFont("Inter-Regular", 13, 500, 14)
            face.letterSpacing = -0.065
            return face
        }

        width: selectModel.triggerWidth
        height: 33.6
        radius: 10
        enabled: !root.disabled
        focusRingColor: "transparent"
        // Qt 6.4's controls take their own role back when a screen reader turns up, so the
        // select reads as a combo box from the item around the trigger.
        Accessible.ignored: true
        onClicked: selectModel.toggleMenu()
        Keys.onDownPressed: event => event.accepted = selectModel.handleTriggerKey()

        Item {
            width: trigger.width
            height: trigger.height
            y: trigger.down && trigger.enabled ? 0.5 : 0
            opacity: root.disabled ? 0.5 : 1

            // The focus halo, 3.5 pt around the trigger.
            Rectangle {
                x: -3.5
                y: -3.5
                width: parent.width + 7
                height: parent.height + 7
                radius: 13.5
                color: Theme.borderTint(0x18181B, trigger.highlighted ? 0.08 : 0)

                Behavior on color {
                    ColorAnimation {
                        duration: Theme.motion(160)
                        easing.type: Easing.Bezier
                        easing.bezierCurve: Theme.quickEaseCurve
                    }
                }
            }

            BoxShadow {
                caster: Qt.rect(0, 1, parent.width, parent.height)
                tint: Theme.shadowTint(0x18181B, root.disabled ? 0 : trigger.lit ? 0.07 : 0.04)

                Behavior on tint { ColorAnimation { duration: Theme.quickEaseDuration; easing.type: Easing.Bezier; easing.bezierCurve: Theme.quickEaseCurve } }
                corner: 10
                blur: trigger.lit ? 1.5 : 1
            }

            Rectangle {
                anchors.fill: parent
                radius: 10
                gradient: Gradient {
                    GradientStop { position: 0; color: Theme.surface }
                    GradientStop { position: 1; color: Theme.token("settingsSelectFillBottom") }
                }
                border.width: 1
                border.color: trigger.highlighted ? Theme.neutral900
                            : trigger.lit ? Theme.neutral300 : Theme.neutral200

                Behavior on border.color {
                    ColorAnimation {
                        duration: Theme.motion(160)
                        easing.type: Easing.Bezier
                        easing.bezierCurve: Theme.quickEaseCurve
                    }
                }
            }

            Text {
                objectName: "selectLabel"
                x: 14
                anchors.verticalCenter: parent.verticalCenter
                width: parent.width - 14 - 10 - 14 - 12
                text: selectModel.selectedLabel
                textFormat: Text.PlainText
                font: trigger.labelFont
                color: Theme.neutral900
                elide: Text.ElideRight
                maximumLineCount: 1
                Accessible.ignored: true
            }

            VeskoIcon {
                objectName: "selectChevron"
                anchors.right: parent.right
                anchors.rightMargin: 12
                anchors.verticalCenter: parent.verticalCenter
                name: "chevronDown"
                size: 14
                lineWidth: 2.2
                roundCaps: true
                color: selectModel.isOpen ? Theme.neutral900 : trigger.lit ? Theme.neutral500 : Theme.neutral400
                rotation: selectModel.isOpen ? 180 : 0
                Accessible.ignored: true

                Behavior on color { ColorAnimation { duration: Theme.quickEaseDuration; easing.type: Easing.Bezier; easing.bezierCurve: Theme.quickEaseCurve } }

                Behavior on rotation {
                    NumberAnimation {
                        duration: Theme.motion(220)
                        easing.type: Easing.Bezier
                        easing.bezierCurve: Theme.entranceCurve
                    }
                }
            }
        }

        FloatingMenuModifier {
            isPresented: selectModel.isOpen
            alignment: Qt.AlignBottom | Qt.AlignRight
            anchor: Qt.point(1, 0)
            offset: Qt.size(0, 7)
            closesOnEscape: false
            onIsPresentedChanged: selectModel.isOpen = isPresented
            menu: Component {
                SettingsSelectMenu {
                    model: selectModel
                    accessibleLabel: root.accessibleLabel
                }
            }
        }
    }

    // The menu closes with the select; the items around it must not think it still open.
    Component.onDestruction: selectModel.isOpen = false
}
