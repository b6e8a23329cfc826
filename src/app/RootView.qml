import QtQuick
import Vesko.App
import Vesko.Design
import Vesko.SignIn
import Vesko.Store

// The window's content by sign-in phase: a spinner while the saved session is restored, the
// sign-in screen while signed out or waiting for a code, and the account's workspace while signed
// in. The workspace is keyed by the user's id: another user gets a new workspace and store, the
// same user keeps the ones there are.
Item {
    id: root

    required property AuthenticationStore authentication
    required property OverlayStack overlays

    readonly property string phase: root.authentication.phase
    readonly property bool signedIn: root.phase === "signedIn"
    readonly property int minimumWidth: root.signedIn ? 980 : 640
    readonly property int minimumHeight: root.signedIn ? 640 : 540
    readonly property string workspaceKey: root.signedIn ? root.authentication.userId : ""
    // The signed-in account's store, once its workspace made it.
    readonly property WorkspaceStore store: priv.workspace ? priv.workspace.store : null
    // The colour behind the screen shown, for the window to clear to: the sign-in screen's paper
    // is then drawn once a frame, not as one more full-window layer over the window's colour.
    readonly property color background: loginLoader.active ? Theme.signInPaper : Theme.windowBackground

    QtObject {
        id: priv
        property Item workspace: null
    }

    // Only where no screen covers it: a covered full-window layer still costs a fill a frame.
    WindowBackground {
        anchors.fill: parent
        visible: !loginLoader.active && !priv.workspace
    }

    Rectangle {
        objectName: "restoringScreen"
        anchors.fill: parent
        visible: root.phase === "restoring"
        color: Theme.windowBackground

        RingSpinner {
            anchors.centerIn: parent
            size: 36
            lineWidth: 3
            arc: Theme.accent
            track: Qt.alpha(Theme.accent, 0.2)
            period: 0.8
        }
    }

    Loader {
        id: loginLoader
        objectName: "loginLoader"
        anchors.fill: parent
        active: root.phase === "signedOut" || root.phase === "emailCode"
        focus: active
        sourceComponent: LoginView {
            focus: true
            authentication: root.authentication
            paperFromWindow: true
        }
    }

    Repeater {
        model: root.workspaceKey !== "" ? [root.workspaceKey] : []

        // By its file, not inline: the workspace's many types load with the first sign-in, not
        // before the sign-in screen's first frame.
        delegate: Loader {
            width: root.width
            height: root.height
            onLoaded: priv.workspace = item
            Component.onCompleted: setSource(Qt.resolvedUrl("WorkspaceSession.qml"), {
                authentication: root.authentication,
                overlays: root.overlays
            })
            Component.onDestruction: {
                if (priv.workspace === item)
                    priv.workspace = null
            }
        }
    }

    Component.onCompleted: root.authentication.startRestoreSession()
}
