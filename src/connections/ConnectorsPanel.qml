import QtQuick
import Vesko.Design
import Vesko.Settings
import Vesko.Connections

// The Connectors page of the settings: title and search, introduction, the load error, then the
// Browse and Connected tabs. Its state and every action are the page model's; the search text
// is the settings modal's, so an edit goes out through `queryEdited`.
Column {
    id: root

    required property ConnectorsPageModel page

    signal queryEdited(string text)

    spacing: 0
    onWidthChanged: root.page.width = root.width
    Component.onCompleted: root.page.width = root.width

    KeyMonitor {
        handler: event => root.page.handleFindShortcut(event.key, event.modifiers)
    }

    Connections {
        target: root.page
        function onFocusSearchRequested() { search.focusField() }
    }

    // Screen readers hear the search's count through this status item's name: Qt 6.4 has no
    // announcement of its own.
    Item {
        objectName: "announcement"
        width: 1
        height: 0
        Accessible.role: Accessible.StatusBar
        Accessible.name: root.page.announcement
    }

    Item {
        id: header
        objectName: "header"

        readonly property real wideRow: Math.max(title.implicitHeight - 20, search.implicitHeight)

        width: root.width
        implicitHeight: root.page.narrow ? title.implicitHeight - 8 + search.implicitHeight + 20
                                         : header.wideRow + 18

        SettingsTitle {
            id: title
            y: root.page.narrow ? 0 : (header.wideRow - (title.implicitHeight - 20)) / 2
            width: root.page.narrow ? header.width : implicitWidth
            text: qsTr("Connectors")
        }

        ConnectorSearchField {
            id: search
            objectName: "searchField"
            x: root.page.narrow ? 0 : header.width - 260 - 24
            y: root.page.narrow ? title.implicitHeight - 8 : (header.wideRow - search.implicitHeight) / 2
            width: root.page.narrow ? header.width : 260
            text: root.page.query
            placeholder: root.page.searchPlaceholder
            label: root.page.searchLabel
            onEdited: text => root.queryEdited(text)
            onCleared: root.page.clearSearch()
        }
    }

    SettingsLead {
        width: root.width
        text: qsTr("Connect the apps Vesko works with. Vesko only acts after you approve, and every Vesko app (web, desktop and phone) uses the same connections.")
    }

    ConnectorLoadError {
        objectName: "loadError"
        visible: root.page.loadError !== ""
        width: root.width
        message: root.page.loadError
        onRetry: root.page.retryLoad()
    }

    ConnectorLoading {
        objectName: "loading"
        visible: !root.page.loaded
    }

    Column {
        objectName: "tabs"
        visible: root.page.loaded
        width: root.width
        topPadding: 2

        ConnectorsTabBar {
            objectName: "tabBar"
            width: root.width
            selected: root.page.tab
            connectedCount: root.page.totalConnected
            isNarrow: root.page.narrow
            onSelect: tab => root.page.selectTab(tab)
        }

        Item { width: 1; height: 18 }

        Column {
            objectName: "tabContent"
            width: root.width
            Accessible.role: Accessible.Grouping
            Accessible.name: root.page.tab === "connected" ? qsTr("Connected") : qsTr("Browse")

            ConnectedContent {
                objectName: "connectedContent"
                visible: root.page.tab === "connected"
                width: root.width
                page: root.page
            }

            BrowseContent {
                objectName: "browseContent"
                visible: root.page.tab === "browse"
                width: root.width
                page: root.page
            }

            ConnectorNoMatch {
                objectName: "noMatch"
                visible: root.page.showsNoMatch
                width: root.width
                page: root.page
            }
        }
    }
}
