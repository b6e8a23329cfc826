import QtQuick
import Vesko.Design
import Vesko.Connections

// Browse and Connected. The arrow keys, Home and End move between the tabs and select them.
Rectangle {
    id: root

    required property string selected
    required property int connectedCount
    property bool isNarrow: false

    signal select(string tab)

    function moveFrom(key) {
        const next = ConnectorRules.tabAfterKey(root.selected, key)
        if (next === "")
            return
        root.select(next)
        ;(next === "browse" ? browseTab : connectedTab).forceActiveFocus()
    }

    implicitWidth: 320
    implicitHeight: row.implicitHeight + 8
    radius: 12
    color: Theme.tabTrack
    Accessible.role: Accessible.PageTabList
    Accessible.name: qsTr("Connectors")

    Row {
        id: row
        x: 4
        y: 4
        width: root.width - 8
        spacing: 4

        ConnectorTabButton {
            id: browseTab
            objectName: "browseTab"
            width: (row.width - row.spacing) / 2
            tab: "browse"
            selected: root.selected === "browse"
            connectedCount: root.connectedCount
            isNarrow: root.isNarrow
            onClicked: root.select("browse")
            onMoveRequested: key => root.moveFrom(key)
        }

        ConnectorTabButton {
            id: connectedTab
            objectName: "connectedTab"
            width: (row.width - row.spacing) / 2
            tab: "connected"
            selected: root.selected === "connected"
            connectedCount: root.connectedCount
            isNarrow: root.isNarrow
            onClicked: root.select("connected")
            onMoveRequested: key => root.moveFrom(key)
        }
    }
}
