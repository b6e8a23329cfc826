import QtQuick
import Vesko.Design

// "Can view" at the end of an invited person's row: a click opens or closes the role menu below
// it, whose "Revoke access" asks the container to revoke. The container owns whether the menu
// is open (`isOpen`, changed through `openChangeRequested`), so that one menu at most is open.
HoverButton {
    id: root

    required property bool isOpen

    signal openChangeRequested(bool open)
    signal revokeRequested

    readonly property bool highlighted: root.lit || root.isOpen

    radius: 6
    raised: root.isOpen
    tooltipTitle: "Change permissions or revoke access"
    Accessible.name: "Can view. Change permissions or revoke access"
    onClicked: root.openChangeRequested(!root.isOpen)

    Rectangle {
        width: label.implicitWidth + 18
        height: label.implicitHeight + 6
        radius: 6
        color: Theme.borderTint(0x000000, root.highlighted ? 0.08 : 0.04)

        Behavior on color {
            ColorAnimation {
                duration: Theme.quickEaseDuration
                easing.type: Easing.Bezier
                easing.bezierCurve: Theme.quickEaseCurve
            }
        }

        Row {
            id: label
            x: 10
            y: 3
            spacing: 5

            ShareText {
                anchors.verticalCenter: parent.verticalCenter
                text: "Can view"
                face: "Satoshi-Medium"
                size: 12.8
                color: root.highlighted ? Theme.ink : Theme.neutral600
                Accessible.ignored: true

                Behavior on color {
                    ColorAnimation {
                        duration: Theme.quickEaseDuration
                        easing.type: Easing.Bezier
                        easing.bezierCurve: Theme.quickEaseCurve
                    }
                }
            }
            VeskoIcon {
                objectName: "roleChevron"
                anchors.verticalCenter: parent.verticalCenter
                name: "chevronDown"
                size: 12
                lineWidth: 2
                roundCaps: true
                color: root.highlighted ? Theme.ink : Theme.neutral500
                rotation: root.isOpen ? 180 : 0

                Behavior on color {
                    ColorAnimation {
                        duration: Theme.quickEaseDuration
                        easing.type: Easing.Bezier
                        easing.bezierCurve: Theme.quickEaseCurve
                    }
                }

                Behavior on rotation {
                    NumberAnimation {
                        duration: Theme.quickEaseDuration
                        easing.type: Easing.Bezier
                        easing.bezierCurve: Theme.quickEaseCurve
                    }
                }
            }
        }
    }

    FloatingMenuModifier {
        id: menuHost
        objectName: "roleMenuHost"
        alignment: Qt.AlignBottom | Qt.AlignRight
        anchor: Qt.point(1, 0)
        offset: Qt.size(0, 4)
        closesOnEscape: true
        menu: Component {
            ShareRoleMenu {
                onKeep: root.openChangeRequested(false)
                onRevoke: root.revokeRequested()
            }
        }
        onDismissed: root.openChangeRequested(false)
    }

    Binding {
        target: menuHost
        property: "isPresented"
        value: root.isOpen
    }
}
