import QtQuick
import Vesko.Design
import Vesko.Notes
import Vesko.Store

// The date filter at the top of the notes list: the filter's label, a clear badge while a filter
// is on, and the popover of presets and the calendar below it.
Item {
    id: root

    required property WorkspaceStore store

    property bool isOpen: false

    implicitHeight: Math.max(33, label.implicitHeight + 14)
    height: implicitHeight

    DateFilterModel {
        id: filterModel
        store: root.store
        calendarActive: root.isOpen
    }

    HoverButton {
        id: trigger
        objectName: "dateFilterTrigger"
        anchors.fill: parent
        implicitWidth: 0
        implicitHeight: 0
        activeFocusOnTab: true
        // Raised above its neighbours while its popover stands.
        raised: root.isOpen
        onClicked: root.isOpen = !root.isOpen
        Accessible.name: qsTr("Filter notes by date range")
        Accessible.description: filterModel.label
        Keys.onSpacePressed: root.isOpen = !root.isOpen
        Keys.onReturnPressed: root.isOpen = !root.isOpen

        // 1 under the pointer, 0 away from it: hover changes ease on the quick curve, a change
        // of the filter shows at once.
        property real hoverLevel: trigger.hovered ? 1 : 0

        Behavior on hoverLevel {
            NumberAnimation {
                duration: Theme.quickEaseDuration
                easing.type: Easing.Bezier
                easing.bezierCurve: Theme.quickEaseCurve
            }
        }

        Rectangle {
            anchors.fill: parent
            radius: 8
            color: filterModel.isActive ? Qt.alpha(Theme.accent, 0.07)
                 : Theme.borderTint(0x000000, 0.032 + 0.023 * trigger.hoverLevel)
            border.width: 1
            border.color: filterModel.isActive ? Qt.alpha(Theme.accent, 0.25)
                        : Theme.borderTint(0x000000, 0.05 + 0.03 * trigger.hoverLevel)
        }

        Row {
            x: 10
            anchors.verticalCenter: parent.verticalCenter
            width: parent.width - 20 - 22
            spacing: 7

            VeskoIcon {
                anchors.verticalCenter: parent.verticalCenter
                name: "calendar"
                size: 13
                lineWidth: 2
                roundCaps: true
                color: filterModel.isActive ? Theme.accent
                     : Qt.tint(Theme.inkStone, Qt.alpha(Theme.neutral600, trigger.hoverLevel))
                Accessible.ignored: true
            }
            Text {
                id: label
                objectName: "dateFilterLabel"
                anchors.verticalCenter: parent.verticalCenter
                width: parent.width - 20
                text: filterModel.label
                textFormat: Text.PlainText
                elide: Text.ElideRight
                maximumLineCount: 1
                font: Theme.systemFont(12, Theme.fontWeight(filterModel.isActive ? 600 : 500))
                color: filterModel.isActive ? Theme.accent
                     : Qt.tint(Theme.neutral600, Qt.alpha(Theme.neutral900, trigger.hoverLevel))
            }
        }

        VeskoIcon {
            x: parent.width - 10 - 11
            anchors.verticalCenter: parent.verticalCenter
            visible: !filterModel.isActive
            name: "chevronDown"
            size: 11
            lineWidth: 2.5
            roundCaps: true
            rotation: root.isOpen ? 180 : 0
            color: Qt.tint(Theme.inkStoneFaint, Qt.alpha(Theme.neutral500, trigger.hoverLevel))
            Accessible.ignored: true

            Behavior on rotation {
                NumberAnimation {
                    duration: Theme.motion(200)
                    easing.type: Easing.Bezier
                    easing.bezierCurve: Theme.quickEaseCurve
                }
            }
        }

        FloatingMenuModifier {
            id: popoverHost
            alignment: Qt.AlignBottom | Qt.AlignLeft
            anchor: Qt.point(0, 0)
            offset: Qt.size(0, 6)
            // Escape leaves the date popover open; the keyboard closes it from its trigger.
            closesOnEscape: false
            menu: popover
            onDismissed: root.isOpen = false
        }
        Binding {
            target: popoverHost
            property: "isPresented"
            value: root.isOpen
        }
    }

    ClearFilterBadge {
        objectName: "clearFilterBadge"
        // Stays above the trigger, which rises while its popover stands.
        z: trigger.z + 1
        x: root.width - 10 - width
        anchors.verticalCenter: parent.verticalCenter
        visible: filterModel.isActive
        onClear: filterModel.reset()
    }

    Component {
        id: popover

        DateFilterPopover {
            filter: filterModel
            onClose: root.isOpen = false
        }
    }
}
