import QtQuick
import Vesko.Design
import Vesko.Settings
import Vesko.Store

// The Notifications page: the e-mail notifications (account settings, off and disabled until
// they loaded and while any setting saves), meeting detection on this computer, and opening at
// login. The store's settings error shows above the rows with "Retry".
Column {
    id: root

    required property WorkspaceStore store

    SettingsNotificationsModel {
        id: notifications
        store: root.store
    }

    SettingsTitle {
        width: root.width
        text: qsTr("Notifications")
    }

    SettingsLead {
        objectName: "errorBanner"
        width: root.width
        visible: notifications.settingsError !== ""
        Accessible.role: Accessible.StaticText
        Accessible.name: notifications.settingsError

        // The text and the button stand on one baseline, the text's first line's.
        Item {
            width: parent.width
            height: Math.max(errorText.y + errorText.height, retry.y + retry.height)

            SettingsLabel {
                id: errorText
                objectName: "errorText"
                y: Math.max(0, retry.baselineOffset - errorText.baselineOffset)
                width: Math.min(implicitWidth, parent.width - retry.width - 4)
                text: notifications.settingsError
                size: 13
                lineMultiple: 1.5
                color: Theme.neutral500
                wrapMode: Text.Wrap
            }

            SettingsSecondaryButton {
                id: retry
                objectName: "retryButton"
                x: errorText.width + 4
                y: Math.max(0, errorText.baselineOffset - retry.baselineOffset)
                title: qsTr("Retry")
                enabled: !notifications.retryDisabled
                onClicked: notifications.retryLoadSettings()
            }
        }
    }

    SettingsRow {
        width: root.width
        title: qsTr("Note Sharing Invites")
        description: qsTr("Receive email notifications when a team member shares a note with you")

        SettingsSwitch {
            objectName: "shareInvitesSwitch"
            value: notifications.notifyShareInvites
            disabled: notifications.emailSwitchesDisabled
            Accessible.name: qsTr("Note Sharing Invites")
            onChangeRequested: on => notifications.setNotifyShareInvites(on)
        }
    }

    SettingsRow {
        width: root.width
        title: qsTr("Transcription Ready Alerts")
        description: qsTr("Notify when audio recordings finish transcribing and summarizing")

        SettingsSwitch {
            objectName: "transcriptionReadySwitch"
            value: notifications.notifyTranscriptionReady
            disabled: notifications.emailSwitchesDisabled
            Accessible.name: qsTr("Transcription Ready Alerts")
            onChangeRequested: on => notifications.setNotifyTranscriptionReady(on)
        }
    }

    SettingsRow {
        width: root.width
        title: qsTr("Detect Meetings")
        description: qsTr("When Zoom, Teams, Google Meet or another call app starts using your microphone, offer to record the meeting. Applies to this computer.")

        SettingsSwitch {
            objectName: "detectMeetingsSwitch"
            value: notifications.detectMeetings
            Accessible.name: qsTr("Detect Meetings")
            onChangeRequested: on => notifications.detectMeetings = on
        }
    }

    SettingsRow {
        width: root.width
        title: qsTr("Ask About Other Apps")
        description: qsTr("Also offer to record when any other app uses your microphone for 30 seconds or more.")

        SettingsSwitch {
            objectName: "askAboutOtherAppsSwitch"
            value: notifications.askAboutOtherApps
            disabled: !notifications.detectMeetings
            Accessible.name: qsTr("Ask About Other Apps")
            onChangeRequested: on => notifications.askAboutOtherApps = on
        }
    }

    SettingsRow {
        width: root.width
        title: qsTr("Open Vesko at Login")
        description: qsTr("Start Vesko when you log in so it's ready for your first meeting. It stays in the system tray.")

        SettingsSwitch {
            objectName: "openAtLoginSwitch"
            value: notifications.opensAtLogin
            Accessible.name: qsTr("Open Vesko at Login")
            onChangeRequested: on => notifications.setOpensAtLogin(on)
        }
    }
}
