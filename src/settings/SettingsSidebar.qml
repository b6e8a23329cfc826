pragma ComponentBehavior: Bound
import QtQuick
import Vesko.Design
import Vesko.Settings
import Vesko.Store

// The settings sidebar: the pages under their section labels ("Account", "Integrations", "App")
// and, at the bottom, this build's version, which also leads to About. The About row and the
// footer carry a dot while an update waits.
Rectangle {
    id: root

    required property WorkspaceStore store
    property bool updateAvailable: false
    property string currentVersion
    property string currentBuild

    color: Theme.surfaceSidebar

    SettingsSidebarModel {
        id: sidebar
        store: root.store
        updateAvailable: root.updateAvailable
    }

    Flickable {
        id: scroller
        anchors.top: parent.top
        anchors.bottom: footer.top
        width: parent.width
        contentWidth: width
        contentHeight: column.implicitHeight + 22 + 16
        clip: true
        boundsBehavior: Flickable.StopAtBounds

        Column {
            id: column
            x: 12
            y: 22
            width: scroller.width - 12
            spacing: 2

            Repeater {
                model: sidebar

                Column {
                    id: entry

                    required property string title
                    required property string tab
                    required property string iconName
                    required property string section
                    required property bool isActive
                    required property bool showsBadge
                    required property int index

                    width: column.width

                    Item {
                        visible: entry.section !== "" && entry.index > 0
                        width: 1
                        height: 18
                    }

                    SettingsLabel {
                        visible: entry.section !== ""
                        leftPadding: 12
                        rightPadding: 12
                        bottomPadding: 6
                        text: entry.section
                        size: 12.5
                        weight: 500
                        tracking: -0.0625
                        color: Theme.neutral500
                        Accessible.role: Accessible.Heading
                        Accessible.ignored: !visible
                    }

                    SettingsNavItem {
                        objectName: "nav_" + entry.tab
                        width: column.width
                        title: entry.title
                        symbol: entry.iconName
                        isActive: entry.isActive
                        showsBadge: entry.showsBadge
                        onClicked: sidebar.select(entry.tab)
                    }
                }
            }
        }
    }

    HoverButton {
        id: footer
        objectName: "versionFooter"
        x: 12
        anchors.bottom: parent.bottom
        anchors.bottomMargin: 16
        radius: 6
        tooltipTitle: qsTr("Build ") + root.currentBuild
        Accessible.name: qsTr("Vesko version ") + root.currentVersion + qsTr(". Open About Vesko")
        onClicked: sidebar.select("about")

        Row {
            spacing: 6
            topPadding: 6
            bottomPadding: 6
            leftPadding: 12
            rightPadding: 12

            Rectangle {
                objectName: "footerDot"
                anchors.verticalCenter: parent.verticalCenter
                visible: root.updateAvailable
                Accessible.ignored: true
                width: 6
                height: 6
                radius: 3
                color: Theme.neutral900
            }

            TabularDigitsText {
                objectName: "versionLabel"
                text: "Vesko " + root.currentVersion
                font: Theme.variableFont("Inter-Regular", 11.5, 500, 14)
                color: footer.lit ? Theme.neutral600 : Theme.neutral400
                Accessible.ignored: true

                Behavior on color { ColorAnimation { duration: Theme.quickEaseDuration; easing.type: Easing.Bezier; easing.bezierCurve: Theme.quickEaseCurve } }
            }
        }
    }
}
