import QtQuick
import Vesko.Design

// The menu of a summary tab: the template it was written from, "Regenerate" and, for a further
// summary, "Remove tab".
Item {
    id: root

    required property string templateName
    required property bool isFurtherSummary
    required property bool canRegenerate

    signal regenerate
    signal remove

    implicitWidth: 256
    implicitHeight: surface.implicitHeight

    ModalEntrance {
        target: surface
        duration: 0.15
        scale: 1
        offsetY: -4
    }

    FloatingSurface {
        id: surface
        width: root.width
        radius: 13
        padding: 6
        borderColor: Theme.border
        shadowLayers: [
            { color: Theme.shadowTint(0x111316, 0.14), radius: 20, x: 0, y: 16 },
            { color: Theme.shadowTint(0x111316, 0.05), radius: 3, x: 0, y: 2 }
        ]

        Column {
            width: 244
            spacing: 0

            // The header, padded 9 above and 10 below with its rule inside that bottom padding,
            // then 4 below the rule.
            Item {
                width: parent.width
                height: header.implicitHeight + 9 + 10 + 4

                Column {
                    id: header
                    x: 11
                    y: 9
                    width: parent.width - 22
                    spacing: 2

                    Text {
                        text: qsTr("CURRENT TEMPLATE")
                        textFormat: Text.PlainText
                        font.family: Theme.appFont("Satoshi-Bold", 9.5).family
                        font.pointSize: Theme.appFont("Satoshi-Bold", 9.5).pointSize
                        font.weight: Theme.appFont("Satoshi-Bold", 9.5).weight
                        font.letterSpacing: 1.235
                        color: Theme.inkStoneFainter
                    }
                    Text {
                        objectName: "menuTemplateName"
                        width: parent.width
                        text: root.templateName
                        textFormat: Text.PlainText
                        elide: Text.ElideRight
                        maximumLineCount: 1
                        font: {
                            const face = Theme.appFont("Satoshi-Bold", 13);
                            face.letterSpacing = -0.195;
                            return face;
                        }
                        color: Theme.ink
                    }
                }
                Rectangle {
                    y: parent.height - 4 - 1
                    width: parent.width
                    height: 1
                    color: Theme.borderSoft
                }
            }

            DocTabMenuItem {
                objectName: "regenerateItem"
                width: parent.width
                iconName: "rotateCcw"
                caption: root.isFurtherSummary ? qsTr("Regenerate this tab") : qsTr("Regenerate summary")
                hint: root.isFurtherSummary ? qsTr("Pick a template and rewrite it")
                                            : qsTr("Pick a template and rewrite this tab")
                isEnabled: root.canRegenerate
                onActivated: root.regenerate()
            }
            DocTabMenuItem {
                objectName: "removeItem"
                width: parent.width
                visible: root.isFurtherSummary
                iconName: "x"
                caption: qsTr("Remove tab")
                hint: qsTr("Deletes this generated document")
                isEnabled: true
                onActivated: root.remove()
            }
        }
    }
}
