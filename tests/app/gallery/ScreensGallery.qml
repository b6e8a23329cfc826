import QtQuick
import Vesko.App
import Vesko.Design
import Vesko.SignIn

// One screen of the application in a 1320 × 840 window, chosen by `scene`; the gallery program
// draws each scene in light and in dark appearance. `clickTarget` names a control the program
// clicks once the scene stands (to open a popup as a user would). The window's overlays stand in
// an overlay host over the screen, as in the application.
Item {
    id: root

    required property string scene
    required property QtObject workspace
    required property QtObject signIn

    readonly property bool signInScene: root.scene.startsWith("sign-in") || root.scene === "verify"
    readonly property string clickTarget: root.scene === "account-popup" ? "accountRow"
                                        : root.scene === "collapsed-popup" ? "stripAccountButton" : ""

    width: 1320
    height: 840

    OverlayStack {
        id: overlayStack
        store: root.signInScene ? null : root.workspace.store
        Component.onCompleted: {
            if (root.scene === "about")
                overlayStack.openAbout()
        }
    }

    WindowBackground {
        anchors.fill: parent
    }

    Loader {
        anchors.fill: parent
        active: root.signInScene
        sourceComponent: LoginView {
            authentication: root.signIn.store
        }
        onLoaded: {
            if (root.scene === "sign-in-message") {
                root.signIn.store.message = "Enter a valid email address, such as name@example.com."
                const field = root.find(item, "emailField")
                field.text = "ada@"
            } else if (root.scene === "verify") {
                root.find(item, "codeField").code = "123"
            }
        }
    }

    Loader {
        anchors.fill: parent
        active: !root.signInScene && root.scene !== "about"
        sourceComponent: WorkspaceView {
            store: root.workspace.store
            overlays: overlayStack
        }
    }

    OverlayHost {
        anchors.fill: parent
        overlays: overlayStack
    }

    function find(item, name) {
        if (!item)
            return null
        if (item.objectName === name)
            return item
        const children = item.children || []
        for (let i = 0; i < children.length; ++i) {
            const found = root.find(children[i], name)
            if (found)
                return found
        }
        return null
    }
}
