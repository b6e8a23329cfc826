import QtQuick
import Vesko.Design

// The text column of a settings row: the title (14 pt, primary) above the description (13 pt,
// secondary), 2 pt apart; both always take their line, an empty description too.
Column {
    id: root

    required property string title
    required property string description

    spacing: 2

    SettingsLabel {
        objectName: "rowTitle"
        width: root.width
        text: root.title
        face: "Satoshi-Medium"
        size: 14
        lineMultiple: 1.6
        wrapMode: Text.Wrap
    }

    SettingsLabel {
        objectName: "rowDescription"
        width: root.width
        text: root.description
        size: 13
        color: Theme.neutral500
        lineMultiple: 1.6
        wrapMode: Text.Wrap
    }
}
