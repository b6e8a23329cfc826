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

        Rectangle {
            anchors.fill: parent
            radius: 8
            color: filterModel.isActive ? Qt.alpha(Theme.accent, 0.07)
                 : Theme.borderTint(0x000000, trigger.hovered ? 0.055 : 0.032)
            border.width: 1
            border.color: filterModel.isActive ? Qt.alpha(Theme.accent, 0.25)
                        : Theme.borderTint(0x000000, trigger.hovered ? 0.08 : 0.05)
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
                color: filterModel.isActive ? Theme.accent : trigger.hovered ? Theme.neutral600 : Theme.inkStone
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
                color: filterModel.isActive ? Theme.accent : trigger.hovered ? Theme.neutral900 : Theme.neutral600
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
            color: trigger.hovered ? Theme.neutral500 : Theme.inkStoneFaint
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
