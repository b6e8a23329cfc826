import QtQuick
import Vesko.Design
import Vesko.Recorder

// The template choice: the label, the "Browse all templates" link and the chips. While the
// recorder runs, the link and the chips are disabled, so a running recording keeps its template.
Column {
    id: root
    objectName: "createNoteTemplateSection"

    required property CreateNoteModel model

    spacing: 8

    Item {
        width: root.width
        height: Math.max(label.implicitHeight, browse.implicitHeight)

        Text {
            id: label
            objectName: "templateLabel"
            anchors.baseline: browse.baseline
            text: "Summarization template"
            textFormat: Text.PlainText
            font: Theme.appFont("Satoshi-Bold", 14.4)
            color: Theme.token("gray700")
            Accessible.role: Accessible.StaticText
            Accessible.name: text
        }

        HoverButton {
            id: browse
            objectName: "browseTemplates"
            anchors.right: parent.right
            baselineOffset: linkText.y + linkText.baselineOffset
            radius: 4
            enabled: !root.model.isTemplateLocked
            Accessible.name: "Browse all templates"
            Accessible.description: enabled ? "" : "Unavailable while recording"
            onClicked: root.model.isGalleryOpen = true

            Text {
                id: linkText
                text: "Browse all templates"
                textFormat: Text.PlainText
                font: {
                    const face = Theme.appFont("Satoshi-Bold", 13.6)
                    face.underline = browse.lit
                    return face
                }
                color: root.model.isTemplateLocked ? Theme.token("gray400") : Theme.token("accent")
                Accessible.ignored: true
            }
        }
    }

    CreateNoteChipFlow {
        objectName: "chipFlow"
        width: root.width
        spacing: 8

        Repeater {
            model: root.model.chips

            CreateNoteTemplateChip {
                enabled: !root.model.isTemplateLocked
                onChoose: (chipId, name) => root.model.selectTemplate(chipId, name)
            }
        }
    }
}
