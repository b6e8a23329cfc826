import QtQuick
import Vesko.Design
import Vesko.Connections

// One tab of the Connectors tab bar: its title and, on Connected, the number of connections.
HoverButton {
    id: root

    required property string tab
    required property bool selected
    required property int connectedCount
    property bool isNarrow: false

    readonly property bool showsBadge: ConnectorRules.showsCountBadge(root.tab, root.connectedCount)
    // The label's colour: primary when selected or under the pointer, easing between the two.
    property color labelInk: root.selected || root.lit ? Theme.neutral900 : Theme.neutral500

    Behavior on labelInk {
        ColorAnimation {
            duration: Theme.quickEaseDuration
            easing.type: Easing.Bezier
            easing.bezierCurve: Theme.quickEaseCurve
        }
    }

    signal moveRequested(int key)

    radius: 9
    active: root.selected
    Accessible.name: ConnectorRules.tabAccessibleName(root.tab, root.connectedCount)
    Accessible.description: root.selected ? qsTr("Selected") : ""

    Keys.onPressed: event => {
        if (event.key === Qt.Key_Left || event.key === Qt.Key_Right || event.key === Qt.Key_Home
                || event.key === Qt.Key_End) {
            root.moveRequested(event.key)
            event.accepted = true
        }
    }

    // The selected tab's face lifts off the track on a hairline shadow, in the light appearance
    // only; an unselected tab has no face, so casts none.
    ShadowStack {
        objectName: "tabShadow"
        width: root.width
        height: thumb.height
        layers: Theme.dark ? [] : [{ color: Theme.shadowTint(0x000000, 0.1), radius: 1, x: 0, y: 1 }]

        Rectangle {
            id: thumb
            objectName: "tabThumb"
            width: root.width
            implicitWidth: row.implicitWidth + 24
            implicitHeight: root.isNarrow ? 38 : 34
            height: implicitHeight
            radius: 9
            color: root.selected ? Theme.tabThumb : Qt.alpha(Theme.tabThumb, 0)

            Row {
                id: row
                anchors.centerIn: parent
                spacing: 7

                Text {
                    anchors.verticalCenter: parent.verticalCenter
                    text: ConnectorRules.tabTitle(root.tab)
                    textFormat: Text.PlainText
                    font: Theme.appFont("Satoshi-Medium", 14)
                    color: root.labelInk
                    maximumLineCount: 1
                    Accessible.ignored: true
                }

                Rectangle {
                    objectName: "countBadge"
                    anchors.verticalCenter: parent.verticalCenter
                    visible: root.showsBadge
                    width: badgeText.implicitWidth + 14
                    height: badgeText.implicitHeight + 2
                    radius: height / 2
                    color: root.selected ? Theme.countBadgeSelected : Theme.countBadge

                    TabularDigitsText {
                        id: badgeText
                        objectName: "countBadgeText"
                        anchors.centerIn: parent
                        text: String(root.connectedCount)
                        font: Theme.appFont("Satoshi-Bold", 12)
                        color: root.labelInk
                        Accessible.ignored: true
                    }
                }
            }
        }
    }
}
