import QtQuick
import Vesko.Design

// A settings page that another part of the application fills in later: its title and a line
// saying what it will hold.
Column {
    id: root

    required property string title
    property string text

    SettingsTitle {
        width: root.width
        text: root.title
    }

    SettingsLead {
        objectName: "placeholderText"
        width: root.width
        text: root.text
    }
}
