import QtQuick
import Vesko.Design
import Vesko.Notes
import Vesko.Store

// A note's tab row: Transcript, Summary, its further summaries, the tab of a summary being added
// and "+", in centred rows. A click on an active summary tab opens its menu.
Item {
    id: root

    required property WorkspaceStore store
    required property string noteId

    implicitHeight: layout.implicitHeight + 24 + 16
    height: implicitHeight

    DocTabsModel {
        id: tabs
        store: root.store
        noteId: root.noteId
    }

    CenteredWrapLayout {
        id: layout
        x: 16
        y: 24
        width: root.width - 32
        spacing: 22
        lineSpacing: 10

        Repeater {
            model: tabs

            DocTabButton {
                id: tab

                required property string key
                required property string menuKey
                required property int index

                z: tab.menuOpen ? 1 : 0
                proposedWidth: layout.width
                onClicked: tabs.clickTab(tab.key)

                FloatingMenuModifier {
                    id: menuHost
                    alignment: Qt.AlignBottom | Qt.AlignLeft
                    anchor: Qt.point(0, 0)
                    offset: Qt.size(0, 8)
                    closesOnEscape: true
                    menu: tab.hasMenu ? tabMenu : null
                    onDismissed: tabs.dismissMenu(tab.menuKey)
                }
                Binding {
                    target: menuHost
                    property: "isPresented"
                    value: tab.menuOpen
                }
            }
        }

        HoverButton {
            id: addButton
            objectName: "addSummaryButton"
            implicitWidth: 24
            implicitHeight: 24
            enabled: tabs.canRegenerate
            opacity: enabled ? 1 : 0.4
            activeFocusOnTab: true
            onClicked: tabs.addSummary()
            Accessible.name: qsTr("Generate another summary from a template")
            Keys.onSpacePressed: tabs.addSummary()
            Keys.onReturnPressed: tabs.addSummary()

            // A disabled "+" shows no hover.
            Rectangle {
                anchors.fill: parent
                radius: 5
                color: addButton.lit ? Theme.token("tabAddHover") : Theme.listSelected

                Behavior on color { ColorAnimation { duration: Theme.quickEaseDuration; easing.type: Easing.Bezier; easing.bezierCurve: Theme.quickEaseCurve } }
            }
            VeskoIcon {
                anchors.centerIn: parent
                name: "plus"
                size: 13
                lineWidth: 2.5
                roundCaps: true
                color: addButton.lit ? Theme.ink : Theme.neutral500
                Accessible.ignored: true

                Behavior on color { ColorAnimation { duration: Theme.quickEaseDuration; easing.type: Easing.Bezier; easing.bezierCurve: Theme.quickEaseCurve } }
            }
            HoverHelp {
                helpText: qsTr("Generate another summary from a template")
                shown: addButton.hovered
            }
        }
    }

    Component {
        id: tabMenu

        DocTabMenu {
            templateName: tabs.menuTemplateName
            isFurtherSummary: tabs.menuIsFurtherSummary
            canRegenerate: tabs.canRegenerate
            onRegenerate: tabs.regenerateOpenMenu()
            onRemove: tabs.removeOpenMenuTab()
        }
    }
}
