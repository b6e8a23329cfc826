import QtQuick
import Vesko.ActionItems
import Vesko.Design

// "Action Items" and the count line under it ("3 open · 2 meetings"), over all the hub's items.
Column {
    id: root

    required property ActionItemsHubModel model

    spacing: 6

    Text {
        objectName: "hubTitle"
        text: qsTr("Action Items")
        textFormat: Text.PlainText
        font: {
            const face = Theme.variableFont("Inter-Regular", 26, 600, 26);
            face.letterSpacing = -0.65;
            return face;
        }
        color: Theme.neutral900
        Accessible.role: Accessible.Heading
        Accessible.name: text
    }

    TabularDigitsText {
        objectName: "hubSubtitle"
        text: root.model.subtitle
        font: Theme.variableFont("Inter-Regular", 13.5, 400, 14)
        color: Theme.neutral500
    }
}
