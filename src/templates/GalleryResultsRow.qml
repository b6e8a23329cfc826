import QtQuick
import Vesko.Design

// One row of the results grid: its cards side by side with equal widths, the last row filled up
// to the column count with empty cells, every card as tall as the row's tallest.
Item {
    id: root

    required property var cards
    required property int columnCount

    signal selected(string templateId)

    readonly property real cellWidth: (root.width - 10 * (root.columnCount - 1)) / Math.max(1, root.columnCount)

    implicitHeight: {
        let tallest = 0
        for (let i = 0; i < repeater.count; ++i) {
            const card = repeater.itemAt(i)
            if (card)
                tallest = Math.max(tallest, card.implicitHeight)
        }
        return tallest
    }

    Repeater {
        id: repeater
        model: root.cards

        GalleryTemplateCard {
            required property var modelData
            required property int index

            objectName: "card_" + modelData.templateId
            x: index * (root.cellWidth + 10)
            width: root.cellWidth
            height: root.height
            templateName: modelData.name
            description: modelData.description
            industryLabel: modelData.industryLabel
            isSelected: modelData.isSelected
            isInUse: modelData.isInUse
            onClicked: root.selected(modelData.templateId)
        }
    }
}
