import QtQuick
import QtQuick.Layouts
import Vesko.Design
import Vesko.Settings
import Vesko.Update

// The settings' About page: the product and its version with the updater's state and action,
// the two automatic-update switches (an explanation instead in a development build), and the
// footer at the bottom of a taller pane. Every effect goes through the updater or opens a web
// page.
Item {
    id: root

    required property SoftwareUpdater updater

    implicitWidth: 560
    implicitHeight: column.implicitHeight

    AboutFooterModel {
        id: facts
    }

    ColumnLayout {
        id: column
        anchors.fill: parent
        spacing: 0

        SettingsTitle {
            Layout.fillWidth: true
            text: qsTr("About Vesko")
        }

        AboutHeroCard {
            objectName: "heroCard"
            Layout.fillWidth: true
            updater: root.updater
        }

        SettingsTitle {
            Layout.fillWidth: true
            text: qsTr("Updates")
            isSectionBreak: true
        }

        SettingsRow {
            objectName: "checksRow"
            Layout.fillWidth: true
            visible: root.updater.hasController
            title: qsTr("Check for updates automatically")
            description: qsTr("Vesko looks for a new version once a day")

            VeskoSwitch {
                id: checksSwitch
                objectName: "checksSwitch"
                isOn: root.updater.automaticallyChecks
                Accessible.name: qsTr("Check for updates automatically")
                onSwitched: on => {
                    root.updater.setAutomaticallyChecks(on)
                    // What the updater publishes shows, not what was clicked.
                    checksSwitch.isOn = Qt.binding(() => root.updater.automaticallyChecks)
                }
            }
        }

        SettingsRow {
            objectName: "downloadsRow"
            Layout.fillWidth: true
            visible: root.updater.hasController
            title: qsTr("Download updates automatically")
            description: qsTr("New versions download in the background and install the next time Vesko quits")

            VeskoSwitch {
                id: downloadsSwitch
                objectName: "downloadsSwitch"
                isOn: root.updater.automaticallyDownloads
                disabled: !root.updater.automaticallyChecks
                Accessible.name: qsTr("Download updates automatically")
                onSwitched: on => {
                    root.updater.setAutomaticallyDownloads(on)
                    downloadsSwitch.isOn = Qt.binding(() => root.updater.automaticallyDownloads)
                }
            }
        }

        SettingsRow {
            objectName: "developmentRow"
            Layout.fillWidth: true
            visible: !root.updater.hasController
            title: qsTr("Automatic updates")
            description: facts.developmentBuildDescription
        }

        Item {
            Layout.fillHeight: true
            Layout.minimumHeight: 30
            implicitHeight: 30
        }

        AboutFooter {
            Layout.fillWidth: true
        }
    }
}
