import QtQuick
import Vesko.App
import Vesko.Design
import Vesko.SignIn

// The window's content by sign-in phase: a spinner while the saved session is restored, the
// sign-in screen while signed out or waiting for a code, and the account's workspace while signed
// in. The workspace is keyed by the user's id: another user gets a new workspace and store, the
// same user keeps the ones there are.
Item {
    id: root

    required property AuthenticationStore authentication

    readonly property string phase: root.authentication.phase
    readonly property bool signedIn: root.phase === "signedIn"
    readonly property int minimumWidth: root.signedIn ? 980 : 640
    readonly property int minimumHeight: root.signedIn ? 640 : 540
    readonly property string workspaceKey: root.signedIn ? root.authentication.userId : ""

    WindowBackground {
        anchors.fill: parent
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
            track: Qt.rgba(Theme.accent.r, Theme.accent.g, Theme.accent.b, 0.2)
            period: 0.8
        }
    }

    Loader {
        objectName: "loginLoader"
        anchors.fill: parent
        active: root.phase === "signedOut" || root.phase === "emailCode"
        sourceComponent: LoginView {
            authentication: root.authentication
        }
    }

    Repeater {
        model: root.workspaceKey !== "" ? [root.workspaceKey] : []

        Item {
            id: workspace
            objectName: "workspace"
            width: root.width
            height: root.height

            WorkspaceRoot {
                id: workspaceRoot
                authentication: root.authentication
                commands: VeskoApp.commands
                meetings: VeskoApp.meetings
            }

            Loader {
                anchors.fill: parent
                active: workspaceRoot.store !== null
                sourceComponent: WorkspaceView {
                    store: workspaceRoot.store
                }
            }
        }
    }

    Component.onCompleted: root.authentication.startRestoreSession()
}
