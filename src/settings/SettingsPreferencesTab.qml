import QtQuick
import Vesko.Design
import Vesko.Settings
import Vesko.Store

// The Preferences page: the display language, automatic summaries, the language and the model of
// the summaries, the theme, and the way to the voice profile. Every control shows the store's
// setting and hands each change to the store at once.
Column {
    id: root

    required property WorkspaceStore store

    SettingsFields {
        id: fields
        store: root.store
    }

    SettingsTitle {
        width: root.width
        text: qsTr("Preferences")
    }

    SettingsRow {
        width: root.width
        title: qsTr("Display language")
        description: qsTr("The language Vesko displays in")

        SettingsSelect {
            objectName: "displayLanguageSelect"
            value: fields.displayLanguage
            options: SettingsOptions.displayLanguage
            accessibleLabel: qsTr("Display language")
            onChosen: value => fields.setString("displayLanguage", value)
        }
    }

    SettingsRow {
        width: root.width
        title: qsTr("Auto-summarise")
        description: qsTr("Summarise automatically when audio is imported. When off, audios are transcribed and you generate the summary on demand.")

        SettingsSwitch {
            objectName: "autoSummariseSwitch"
            value: fields.autoSummarise
            Accessible.name: qsTr("Auto-summarise")
            onChangeRequested: on => fields.setBool("autoSummarise", on)
        }
    }

    SettingsRow {
        width: root.width
        title: qsTr("Summarisation language")
        description: qsTr("The language Vesko writes your summaries in, regardless of what was spoken")

        SettingsSelect {
            objectName: "summarizationLanguageSelect"
            value: fields.summarizationLanguage
            options: SettingsOptions.summarizationLanguage
            accessibleLabel: qsTr("Summarisation language")
            onChosen: value => fields.setString("summarizationLanguage", value)
        }
    }

    SettingsRow {
        width: root.width
        title: qsTr("Summarization AI Model")
        description: qsTr("Choose the frontier model to power AI note titles and markdown summaries")

        SettingsSelect {
            objectName: "summarizationModelSelect"
            value: fields.summarizationModel
            options: SettingsOptions.summarizationModel
            accessibleLabel: qsTr("Summarization AI Model")
            onChosen: value => fields.setString("summarizationModel", value)
        }
    }

    SettingsTitle {
        width: root.width
        text: qsTr("Theme")
        isSectionBreak: true
    }

    Item {
        objectName: "themeSection"
        width: root.width
        height: themeColumn.implicitHeight + 28

        Column {
            id: themeColumn
            y: 14
            width: parent.width
            spacing: 10

            SettingsRowText {
                width: parent.width
                title: qsTr("Theme")
                description: qsTr("How Vesko looks on your device")
            }

            Row {
                topPadding: 6
                spacing: 12

                ThemeCard {
                    objectName: "themeCard_auto"
                    theme: "auto"
                    themeName: qsTr("Auto")
                    isSelected: fields.selectedTheme === "auto"
                    onClicked: fields.setThemePreference("auto")
                }
                ThemeCard {
                    objectName: "themeCard_light"
                    theme: "light"
                    themeName: qsTr("Light")
                    isSelected: fields.selectedTheme === "light"
                    onClicked: fields.setThemePreference("light")
                }
                ThemeCard {
                    objectName: "themeCard_dark"
                    theme: "dark"
                    themeName: qsTr("Dark")
                    isSelected: fields.selectedTheme === "dark"
                    onClicked: fields.setThemePreference("dark")
                }
            }

            SettingsLabel {
                objectName: "themeCaption"
                width: parent.width
                text: fields.themeCaption
                size: 12.5
                lineMultiple: 1.5
                color: Theme.neutral500
                wrapMode: Text.Wrap
            }
        }

        SettingsDivider {}
    }

    SettingsTitle {
        width: root.width
        text: qsTr("Artificial Intelligence")
        isSectionBreak: true
    }

    SettingsRow {
        objectName: "voiceProfileRow"
        width: root.width
        title: qsTr("Voice profile")
        description: fields.voiceProfileDescription

        SettingsSecondaryButton {
            objectName: "voiceProfileButton"
            title: fields.voiceProfileButton
            onClicked: fields.openVoiceProfilePage()
        }
    }
}
