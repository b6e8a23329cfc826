import QtQuick
import Vesko.Design
import Vesko.Update
import UpdateTestFixture

// One scene at a time, chosen by `scene`: the gallery program draws each in light and dark.
Rectangle {
    id: root

    readonly property var scenes: [
        "about-development", "about-never-checked", "about-checking", "about-up-to-date",
        "about-available", "about-ready", "about-failed",
        "card-available", "card-ready", "card-restarting", "strip",
        "window-checking", "window-up-to-date", "window-found", "window-downloading",
        "window-ready", "window-not-installable", "window-failed"
    ]
    property string scene: "about-never-checked"

    width: 700
    height: 760
    color: Theme.surface

    Loader {
        id: loader
        anchors.fill: parent
        sourceComponent: root.scene.startsWith("about") ? aboutScene
                       : root.scene.startsWith("window") ? windowScene : sidebarScene
        // Each scene anew, from a fresh fixture.
        active: false
    }
    onSceneChanged: {
        loader.active = false
        loader.active = true
    }
    Component.onCompleted: loader.active = true

    Component {
        id: aboutScene
        Item {
            UpdaterFixture {
                id: fixture
                developmentBuild: root.scene === "about-development"
            }
            SettingsAboutTab {
                x: 40
                y: 36
                width: 620
                height: 690
                updater: fixture.updater
            }
            Component.onCompleted: {
                switch (root.scene) {
                case "about-checking": fixture.updater.checkNow(); break
                case "about-up-to-date": fixture.notFound(); fixture.advance(5 * 60 * 1000); break
                case "about-available": fixture.found("2.0"); break
                case "about-ready": fixture.installOnQuit("2.0"); break
                case "about-failed": fixture.failCheck("Vesko couldn’t reach the update server."); break
                }
            }
        }
    }

    Component {
        id: sidebarScene
        Rectangle {
            color: Theme.surfaceSidebar
            UpdaterFixture {
                id: sidebarFixture
            }
            SidebarUpdateNotice {
                id: card
                x: 16
                y: 40
                width: 238
                updater: sidebarFixture.updater
            }
            Row {
                x: 300
                y: 40
                spacing: 20
                SidebarUpdateStripButton { updater: sidebarFixture.updater }
                UpdateGlyph { size: 34; emphasized: true }
            }
            Component.onCompleted: {
                if (root.scene === "card-available" || root.scene === "strip")
                    sidebarFixture.leaveToApplication("2.0", false)
                else
                    sidebarFixture.installOnQuit("2.0")
                if (root.scene === "card-restarting")
                    card.isInstalling = true
            }
        }
    }

    Component {
        id: windowScene
        Rectangle {
            color: Theme.paperDeep
            UpdateWindowFixture {
                id: windowFixture
            }
            Rectangle {
                x: 40
                y: 40
                width: 460
                height: content.implicitHeight + 48
                radius: 10
                color: Theme.surface
                border.width: 1
                border.color: Theme.border
                UpdateWindowContent {
                    id: content
                    anchors.fill: parent
                    anchors.margins: 24
                    driver: windowFixture.driver
                }
            }
            Component.onCompleted: {
                switch (root.scene) {
                case "window-checking": windowFixture.checking(); break
                case "window-up-to-date": windowFixture.upToDate(); break
                case "window-found": windowFixture.found("2.0", "Faster search across all notes.\nFixes for imported recordings."); break
                case "window-downloading": windowFixture.downloading("2.0", 5.5 * 1048576, 14 * 1048576); break
                case "window-ready": windowFixture.ready("2.0", true); break
                case "window-not-installable": windowFixture.ready("2.0", false); break
                case "window-failed": windowFixture.failed("The update is not signed by Vesko."); break
                }
            }
        }
    }
}
