pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import Vesko.Design
import Vesko.Notes
import Vesko.Store

// Finds a note by part of its title, summary, text or tags and opens it, all from the keyboard.
// It searches the notes the store holds; Escape or a click beside the card asks to close.
Item {
    id: root

    required property WorkspaceStore store

    signal close

    function openNote(noteId) {
        results.openNote(noteId);
        root.close();
    }

    SearchPaletteModel {
        id: results
        store: root.store
        onSelectedIndexChanged: {
            if (results.selectedIndex >= 0 && results.selectedIndex < results.count)
                list.positionViewAtIndex(results.selectedIndex, ListView.Contain);
        }
    }

    ModalBackdrop {
        tint: Theme.overlayTint(0x000000, 0.4)
        blur: 5
        padding: 16
        alignment: Qt.AlignTop | Qt.AlignHCenter
        onDismiss: root.close()

        Item {
            id: card
            objectName: "searchCard"

            readonly property real cardWidth: Math.min(root.width - 32, 620)

            width: cardWidth
            height: root.height * 0.1 + cardColumn.height

            ModalEntrance {
                target: cardBody
                duration: 0.16
                scale: 0.97
                offsetY: -8
            }

            ShadowStack {
                id: cardBody
                y: root.height * 0.1
                width: card.cardWidth
                height: cardColumn.height
                layers: [
                    { color: Theme.shadowTint(0x000000, 0.18), radius: 30, x: 0, y: 24 },
                    { color: Theme.shadowTint(0x000000, 0.08), radius: 12, x: 0, y: 8 }
                ]

                Rectangle {
                    width: card.cardWidth
                    height: cardColumn.height
                    radius: 14
                    color: Theme.surface

                    Column {
                        id: cardColumn
                        width: parent.width
                        spacing: 0

                        // The query row.
                        Item {
                            width: parent.width
                            height: Math.max(18, field.implicitHeight) + 28

                            VeskoIcon {
                                x: 16
                                anchors.verticalCenter: parent.verticalCenter
                                name: "search"
                                size: 18
                                lineWidth: 2.2
                                roundCaps: true
                                color: Theme.neutral500
                                Accessible.ignored: true
                            }
                            TextInput {
                                id: field
                                objectName: "searchField"
                                x: 16 + 18 + 12
                                anchors.verticalCenter: parent.verticalCenter
                                width: parent.width - x - 16 - (clearButton.visible ? clearButton.width + 12 : 0)
                                clip: true
                                focus: true
                                font: Theme.appFont("Satoshi-Regular", 15)
                                color: Theme.ink
                                selectByMouse: true
                                selectionColor: Theme.accentSurface
                                selectedTextColor: Theme.ink
                                Accessible.role: Accessible.EditableText
                                Accessible.name: qsTr("Search notes")
                                onTextChanged: results.query = field.text

                                Keys.onDownPressed: results.moveSelection(1)
                                Keys.onUpPressed: results.moveSelection(-1)
                                Keys.onReturnPressed: {
                                    if (results.openSelection())
                                        root.close();
                                }
                                Keys.onEnterPressed: {
                                    if (results.openSelection())
                                        root.close();
                                }
                                Keys.onEscapePressed: root.close()

                                Text {
                                    anchors.verticalCenter: parent.verticalCenter
                                    visible: field.text.length === 0
                                    text: qsTr("Search notes...")
                                    textFormat: Text.PlainText
                                    font: field.font
                                    color: Theme.neutral400
                                    Accessible.ignored: true
                                }
                            }
                            HoverButton {
                                id: clearButton
                                objectName: "clearQueryButton"
                                x: parent.width - 16 - width
                                anchors.verticalCenter: parent.verticalCenter
                                width: 22
                                height: 22
                                visible: field.text.length > 0
                                onClicked: {
                                    field.text = "";
                                    field.forceActiveFocus();
                                }
                                Accessible.name: qsTr("Clear search query")

                                VeskoIcon {
                                    anchors.centerIn: parent
                                    name: "x"
                                    size: 14
                                    lineWidth: 2
                                    roundCaps: false
                                    color: clearButton.hovered ? Theme.ink : Theme.neutral400
                                    Accessible.ignored: true
                                }
                            }
                        }

                        Rectangle {
                            width: parent.width
                            height: 1
                            color: Theme.borderSoft
                        }

                        // The results, or the empty state.
                        Item {
                            width: parent.width
                            height: results.resultAreaHeight

                            ListView {
                                id: list
                                objectName: "searchResults"
                                anchors.fill: parent
                                anchors.margins: 8
                                visible: results.count > 0
                                clip: true
                                spacing: 2
                                model: results
                                boundsBehavior: Flickable.StopAtBounds
                                ScrollBar.vertical: ScrollBar { policy: ScrollBar.AsNeeded }
                                Accessible.role: Accessible.List
                                Accessible.name: qsTr("Search results")

                                delegate: SearchResultRow {
                                    width: ListView.view.width
                                    onHovered: index => results.selectedIndex = index
                                    onActivated: noteId => root.openNote(noteId)
                                }
                            }

                            Column {
                                objectName: "searchEmpty"
                                anchors.centerIn: parent
                                width: parent.width - 40
                                visible: results.count === 0
                                spacing: 4

                                Text {
                                    width: parent.width
                                    horizontalAlignment: Text.AlignHCenter
                                    text: results.emptyTitle
                                    textFormat: Text.PlainText
                                    font: Theme.appFont("Satoshi-Bold", 14)
                                    color: Theme.ink
                                    Accessible.role: Accessible.StaticText
                                    Accessible.name: text
                                }
                                Text {
                                    width: parent.width
                                    horizontalAlignment: Text.AlignHCenter
                                    elide: Text.ElideRight
                                    text: results.emptySubtitle
                                    textFormat: Text.PlainText
                                    font: Theme.appFont("Satoshi-Regular", 12.5)
                                    color: Theme.neutral500
                                    Accessible.role: Accessible.StaticText
                                    Accessible.name: text
                                }
                            }
                        }

                        // The hints, on a ground of their own that follows the card's rounded
                        // bottom corners.
                        Item {
                            width: parent.width
                            height: hints.implicitHeight + 20
                            Accessible.ignored: true

                            Rectangle {
                                width: parent.width
                                height: parent.height
                                radius: 14
                                color: Theme.surfaceOverlay
                            }
                            Rectangle {
                                width: parent.width
                                height: Math.min(parent.height, 14)
                                color: Theme.surfaceOverlay
                            }
                            Rectangle {
                                width: parent.width
                                height: 1
                                color: Theme.borderSoft
                            }
                            Item {
                                id: hints
                                x: 16
                                anchors.verticalCenter: parent.verticalCenter
                                width: parent.width - 32
                                implicitHeight: Math.max(closeHint.implicitHeight, moveHints.implicitHeight)

                                KeyHint {
                                    id: closeHint
                                    anchors.verticalCenter: parent.verticalCenter
                                    keys: ["Esc"]
                                    label: qsTr("Close")
                                }
                                Row {
                                    id: moveHints
                                    anchors.right: parent.right
                                    anchors.verticalCenter: parent.verticalCenter
                                    spacing: 12

                                    KeyHint {
                                        keys: ["\u2191", "\u2193"]
                                        label: qsTr("Navigate")
                                    }
                                    KeyHint {
                                        keys: ["\u21b5"]
                                        label: qsTr("Open note")
                                    }
                                }
                            }
                        }
                    }
                }

                // The card's hairline, over everything it holds.
                Rectangle {
                    width: card.cardWidth
                    height: cardColumn.height
                    radius: 14
                    color: "transparent"
                    border.width: 1
                    border.color: Theme.border
                }
            }
        }
    }

    // One key hint: its keys as small keycaps, then what they do.
    component KeyHint: Row {
        id: hint

        required property var keys
        required property string label

        spacing: 5

        Row {
            anchors.verticalCenter: parent.verticalCenter
            spacing: 2
            Repeater {
                model: hint.keys
                PlainKeycap {
                    required property string modelData
                    text: modelData
                    font: Theme.appFont("Satoshi-Medium", 11)
                    foreground: Theme.neutral600
                    background: Theme.surface
                    border: Theme.neutral300
                    horizontalPadding: 5
                    verticalPadding: 1
                    shadowLayers: [{ color: Theme.shadowTint(0x000000, 0.04), radius: 0.5, x: 0, y: 1 }]
                }
            }
        }
        Text {
            anchors.verticalCenter: parent.verticalCenter
            text: hint.label
            textFormat: Text.PlainText
            font: Theme.appFont("Satoshi-Regular", 11.5)
            color: Theme.neutral500
        }
    }

    Component.onCompleted: {
        Qt.callLater(() => {
            field.forceActiveFocus();
            const row = results.preselectCurrentNote();
            if (row >= 0)
                list.positionViewAtIndex(row, ListView.Contain);
        });
    }
}
