import QtQuick
import Vesko.Design
import Vesko.Settings
import Vesko.Store

// The Voice Profile page: what the voiceprint is for, the enrolment card, the voice isolation
// level and echo cancellation.
Column {
    id: root

    required property WorkspaceStore store

    SettingsFields {
        id: fields
        store: root.store
    }

    SettingsTitle {
        width: root.width
        text: qsTr("Voice Profile & Biometrics")
    }

    SettingsLead {
        width: root.width
        text: qsTr("Vesko learns what your voice sounds like so it can pick you out from everyone else in a recording, whether you’re in a conference room, an office, or a noisy cafe. Your voiceprint stays in your Vesko account, and the sample itself is never stored.")
    }

    Item {
        width: 1
        height: 6
    }

    VoiceProfileCard {
        objectName: "voiceProfileCard"
        width: root.width
        store: root.store
        enrolled: fields.voiceProfileEnrolled
    }

    SettingsTitle {
        width: root.width
        text: qsTr("Acoustic Isolation")
        isSectionBreak: true
    }

    SettingsRow {
        width: root.width
        title: qsTr("Voice Isolation Level")
        description: qsTr("Filter ambient noise from coffee shops and street traffic")

        SettingsSelect {
            objectName: "voiceIsolationSelect"
            value: fields.voiceIsolationLevel
            options: SettingsOptions.voiceIsolation
            accessibleLabel: qsTr("Voice Isolation Level")
            onChosen: value => fields.setString("voiceIsolationLevel", value)
        }
    }

    SettingsRow {
        width: root.width
        title: qsTr("Echo Cancellation")
        description: qsTr("Eliminate speaker feedback from laptop and monitor speakers")

        SettingsSwitch {
            objectName: "echoCancellationSwitch"
            value: fields.echoCancellation
            Accessible.name: qsTr("Echo Cancellation")
            onChangeRequested: on => fields.setBool("echoCancellation", on)
        }
    }
}
