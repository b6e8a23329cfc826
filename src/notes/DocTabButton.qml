import QtQuick
import Vesko.Design
import Vesko.Notes

// One tab of a note's tab row: its title (capped in width when asked, and never wider than its row
// leaves it), a spinner while its summary is written, and a chevron when it has a menu. Weight and
// colour alone mark the active tab.
HoverButton {
    id: root

    required property string title
    required property bool isActive
    required property bool hasMenu
    required property bool menuOpen
    required property bool showsSpinner
    // 0: no cap.
    required property real maxTitleWidth
    required property string tooltip
    // The width the tab's row can give it; Infinity: the row sets no limit.
    property real proposedWidth: Infinity

    // 1 under the pointer, 0 away from it: hover changes ease on the quick curve, a change of
    // the active tab shows at once.
    property real hoverLevel: root.hovered ? 1 : 0
    readonly property color tint: root.isActive ? Theme.ink
                                : Qt.tint(Theme.neutral500, Qt.alpha(Theme.neutral900, root.hoverLevel))

    Behavior on hoverLevel {
        NumberAnimation {
            duration: Theme.quickEaseDuration
            easing.type: Easing.Bezier
            easing.bezierCurve: Theme.quickEaseCurve
        }
    }

    implicitWidth: row.implicitWidth + 12
    implicitHeight: row.implicitHeight + 8
    activeFocusOnTab: true
    Accessible.name: root.title
    Accessible.role: Accessible.PageTab
    Accessible.selectable: true
    Accessible.selected: root.isActive
    Accessible.description: root.hasMenu ? (root.menuOpen ? qsTr("Menu open") : qsTr("Has a menu")) : ""
    Keys.onSpacePressed: root.clicked()
    Keys.onReturnPressed: root.clicked()

    QtObject {
        id: priv

        // What the row's offer leaves the title once the padding, the spinner and the chevron
        // have their room.
        readonly property real titleProposal: root.proposedWidth - 12
            - (root.showsSpinner ? spinner.implicitWidth + row.spacing : 0)
            - (root.hasMenu ? chevron.implicitWidth + row.spacing : 0)
    }

    Row {
        id: row
        x: 6
        y: 4
        spacing: 5

        Text {
            id: label
            anchors.verticalCenter: parent.verticalCenter
            width: CappedWidthLayout.offeredWidth(implicitWidth,
                                                  root.maxTitleWidth > 0 ? root.maxTitleWidth : Infinity,
                                                  priv.titleProposal)
            text: root.title
            textFormat: Text.PlainText
            elide: Text.ElideRight
            maximumLineCount: 1
            font: Theme.systemFont(14, Theme.fontWeight(root.isActive ? 700 : 500))
            color: root.tint
        }

        RingSpinner {
            id: spinner
            anchors.verticalCenter: parent.verticalCenter
            visible: root.showsSpinner
            size: 11
            lineWidth: 1.5
            track: Qt.alpha(Theme.accent, 0.25)
            arc: Theme.accent
            period: 0.7
            spinning: visible
            opacity: 1
            Accessible.ignored: true
        }

        VeskoIcon {
            id: chevron
            anchors.verticalCenter: parent.verticalCenter
            visible: root.hasMenu
            name: "chevronDown"
            size: 12
            lineWidth: 2.5
            roundCaps: true
            color: root.tint
            opacity: root.isActive ? 1 : 0.55
            rotation: root.menuOpen ? 180 : 0
            Accessible.ignored: true

            Behavior on rotation {
                NumberAnimation { duration: Theme.motion(160); easing.type: Easing.Bezier; easing.bezierCurve: Theme.easeInOutCurve }
            }
        }
    }

    HoverHelp {
        helpText: root.tooltip
        shown: root.hovered
    }
}
