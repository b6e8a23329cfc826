import QtQuick
import Vesko.App
import Vesko.SignIn
import Vesko.Store

// One signed-in account's workspace: the root that makes its store, and the workspace view once
// the store is there. A new user gets a new session; the window's overlays are shared.
Item {
    id: root

    required property AuthenticationStore authentication
    required property OverlayStack overlays
    // Empty: the service the application is configured for.
    property url serviceUrl


    readonly property WorkspaceStore store: workspaceRoot.store

    objectName: "workspace"

    WorkspaceRoot {
        id: workspaceRoot
        authentication: root.authentication
        commands: VeskoApp.commands
        meetings: VeskoApp.meetings
        serviceUrl: root.serviceUrl
    }

    Loader {
        anchors.fill: parent
        active: workspaceRoot.store !== null
        sourceComponent: WorkspaceView {
            store: workspaceRoot.store
            overlays: root.overlays
            updater: VeskoApp.updater
        }
    }
}
