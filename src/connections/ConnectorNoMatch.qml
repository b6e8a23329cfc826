import QtQuick
import Vesko.Design
import Vesko.Settings
import Vesko.Connections

// What a search that finds nothing on the current tab shows: the query, the other tab's matches
// and a way to clear the search.
Column {
    id: root

    required property ConnectorsPageModel page

    topPadding: root.page.tab === "connected" && root.page.totalConnected === 0 ? 18 : 6
    spacing: 12

    Text {
        objectName: "noMatchText"
        width: root.width
        text: root.page.noMatchText
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
        font: Theme.appFont("Satoshi-Regular", 13.5)
        color: Theme.neutral600
        Accessible.role: Accessible.StaticText
        Accessible.name: text
    }

    Row {
        spacing: 8

        SettingsSecondaryButton {
            objectName: "otherTabButton"
            visible: root.page.otherTabTitle !== ""
            title: root.page.otherTabTitle
            onClicked: root.page.selectTab(root.page.tab === "browse" ? "connected" : "browse")
        }

        SettingsSecondaryButton {
            objectName: "clearSearchButton"
            title: qsTr("Clear search")
            onClicked: root.page.clearSearch()
        }
    }
}
