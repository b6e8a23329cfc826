pragma ComponentBehavior: Bound
import QtQuick
import Vesko.Connections

// The Browse tab: the calendar providers, then the work tools by group, each with its connect
// button.
Column {
    id: root

    required property ConnectorsPageModel page

    spacing: 0

    Repeater {
        model: root.page.browseRows
        delegate: ConnectorBrowseRow {
            width: root.width
            onConnectClicked: (kind, provider) => {
                if (kind === "calendar")
                    root.page.connectCalendar(provider)
                else
                    root.page.connectTool(provider, false)
            }
        }
    }
}
