import QtQuick
import Vesko.Design
import Vesko.Settings
import Vesko.Store

// The Personalization page: automatic action items, and the custom terminology (a fixed list for
// now, shown in the system's alert).
Column {
    id: root

    required property WorkspaceStore store

    SettingsFields {
        id: fields
        store: root.store
    }

    SettingsTitle {
        width: root.width
        text: qsTr("Personalization")
    }

    SettingsRow {
        width: root.width
        title: qsTr("Action Item Auto-Detection")
        description: qsTr("Automatically extract tasks, assignees, and deadlines into a checklist")

        SettingsSwitch {
            objectName: "autoActionItemsSwitch"
            value: fields.autoActionItems
            Accessible.name: qsTr("Action Item Auto-Detection")
            onChangeRequested: on => fields.setBool("autoActionItems", on)
        }
    }

    SettingsRow {
        width: root.width
        title: qsTr("Custom Terminology & Jargon")
        description: qsTr("Speech recognition dictionary for company acronyms, names, and technical terms")

        SettingsSecondaryButton {
            objectName: "dictionaryButton"
            title: CustomDictionary.buttonTitle
            onClicked: CustomDictionary.show(root.Window.window)
        }
    }
}
