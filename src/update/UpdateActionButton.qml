import QtQuick
import Vesko.Design
import Vesko.Settings
import Vesko.Update

// The one action that fits the updater's state: "Check now" (ignoring clicks at half opacity
// while a check runs), "Try again", "Download & install", "Restart to update", or nothing.
Item {
    id: root

    required property SoftwareUpdater updater

    readonly property int action: model.action
    readonly property bool secondary: root.action === AboutUpdateModel.CheckNow
                                      || root.action === AboutUpdateModel.CheckNowDisabled
                                      || root.action === AboutUpdateModel.TryAgain
    readonly property bool primary: root.action === AboutUpdateModel.DownloadAndInstall
                                    || root.action === AboutUpdateModel.RestartToUpdate

    implicitWidth: root.secondary ? secondaryButton.implicitWidth
                 : root.primary ? primaryButton.implicitWidth : 0
    implicitHeight: root.secondary ? secondaryButton.implicitHeight
                  : root.primary ? primaryButton.implicitHeight : 0
    visible: root.secondary || root.primary

    AboutUpdateModel {
        id: model
        updater: root.updater
    }

    // The settings' own secondary button, which draws itself at half strength while disabled.
    SettingsSecondaryButton {
        id: secondaryButton
        objectName: "secondaryAction"
        anchors.centerIn: parent
        visible: root.secondary
        title: root.action === AboutUpdateModel.TryAgain ? qsTr("Try again") : qsTr("Check now")
        enabled: root.action !== AboutUpdateModel.CheckNowDisabled
        onClicked: root.updater.checkNow()
    }

    AboutPrimaryButton {
        id: primaryButton
        objectName: "primaryAction"
        anchors.centerIn: parent
        visible: root.primary
        title: root.action === AboutUpdateModel.RestartToUpdate ? qsTr("Restart to update")
                                                                : qsTr("Download & install")
        iconName: root.action === AboutUpdateModel.RestartToUpdate ? "rotateCcw" : "download"
        onClicked: root.updater.installUpdate()
    }
}
