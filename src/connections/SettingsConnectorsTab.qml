import QtQuick
import Vesko.Settings
import Vesko.Store
import Vesko.Connections

// The settings modal's Connectors page. The modal hands in the store and itself: its
// `connectorQuery` is the search text, which outlives switching pages while the modal is open.
Item {
    id: root

    property WorkspaceStore store: null
    property SettingsModalModel modal: null
    readonly property ConnectorsPageModel page: pageModel

    implicitWidth: panel.implicitWidth
    implicitHeight: panel.implicitHeight

    QtObject {
        id: priv
        // The search text when no modal holds it (a page shown on its own).
        property string query
    }

    ConnectorsPageModel {
        id: pageModel
        store: root.store
        query: root.modal ? root.modal.connectorQuery : priv.query
        onQueryChanged: {
            if (root.modal && root.modal.connectorQuery !== pageModel.query)
                root.modal.connectorQuery = pageModel.query
            else if (!root.modal)
                priv.query = pageModel.query
        }
    }

    ConnectorsPanel {
        id: panel
        width: root.width
        page: pageModel
        onQueryEdited: text => {
            if (root.modal)
                root.modal.connectorQuery = text
            else
                priv.query = text
        }
    }
}
