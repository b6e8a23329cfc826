import QtQuick
import Vesko.App
import Vesko.Design
import Vesko.SignIn

// One screen of the application in a 1320 × 840 window, chosen by `scene`; the gallery program
// draws each scene in light and in dark appearance. `clickTarget` names a control the program
// clicks once the scene stands (to open a popup as a user would).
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
                const view = root.find(item, "codeField")
                view.code = "123"
            }
        }
    }

    Loader {
        anchors.fill: parent
        active: !root.signInScene && root.scene !== "about"
        sourceComponent: WorkspaceView {
            store: root.workspace.store
        }
    }

    Loader {
        anchors.fill: parent
        active: root.scene === "about"
        sourceComponent: Item {
            WindowBackground {
                anchors.fill: parent
            }
            AboutPanel {
                id: about
                anchors.centerIn: parent
            }
            // A popup opens once its window exists.
            Timer {
                interval: 100
                running: true
                onTriggered: about.open()
            }
        }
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
