import QtQuick
import Vesko.Ask.Widgets
import Vesko.Ask
import Vesko.Design

// One saved chat: its title, the time of its last message and a one-line preview; a click opens
// it. Its menu (Rename, Delete) hangs from a "More" button that shows while the pointer is over
// the row or the menu is open. Renaming turns the row into a field: Return or leaving the field
// saves; the panel handles Escape. The row holds no state; everything comes in from the panel.
Item {
    id: root

    required property string conversationId
    required property string title
    required property string timeLabel
    required property string preview
    required property bool isActive
    required property bool isMenuOpen
    required property bool isRenaming
    required property string renameText

    signal openRequested()
    signal menuToggled(bool open)
    signal renameRequested()
    signal commitRequested()
    signal deleteRequested()
    signal renameEdited(string text)

    implicitHeight: root.isRenaming ? 32 + 16 : content.implicitHeight

    HoverHandler {
        id: rowHover
    }

    Rectangle {
        anchors.fill: parent
        radius: 10
        color: rowHover.hovered || root.isActive || root.isMenuOpen
               ? Theme.borderTint(0x000000, 0.04) : "transparent"
    }
    Rectangle {
        objectName: "activeMarker"
        visible: root.isActive
        y: 10
        width: 3
        height: Math.max(0, root.height - 20)
        radius: 1.5
        color: Theme.accent
    }

    Item {
        id: content
        visible: !root.isRenaming
        width: root.width
        implicitHeight: label.implicitHeight

        HoverButton {
            id: open
            objectName: "openButton"
            width: content.width - more.width
            height: label.implicitHeight
            onClicked: root.openRequested()
            Accessible.name: titleText.text
            Accessible.selectable: true
            Accessible.selected: root.isActive

            Column {
                id: label
                width: open.width
                topPadding: 9
                bottomPadding: 9
                leftPadding: 12
                rightPadding: 4
                spacing: 2

                Row {
                    width: label.width - 16
                    spacing: 8

                    Text {
                        id: titleText
                        objectName: "rowTitle"
                        width: parent.width - timeText.implicitWidth - 8
                        elide: Text.ElideRight
                        maximumLineCount: 1
                        text: root.title
                        textFormat: Text.PlainText
                        font: Theme.variableFont("Inter-Regular", 13.5, 500, 14)
                        color: Theme.neutral900
                        Accessible.ignored: true
                    }
                    Text {
                        id: timeText
                        objectName: "rowTime"
                        anchors.baseline: titleText.baseline
                        text: root.timeLabel
                        textFormat: Text.PlainText
                        font: Theme.variableFont("Inter-Regular", 11.5, 400, 14)
                        color: Theme.neutral500
                        Accessible.ignored: true
                    }
                }
                Text {
                    objectName: "rowPreview"
                    width: label.width - 16
                    visible: root.preview !== ""
                    elide: Text.ElideRight
                    maximumLineCount: 1
                    text: root.preview
                    textFormat: Text.PlainText
                    font: Theme.variableFont("Inter-Regular", 12.5, 400, 14)
                    color: Theme.neutral500
                    Accessible.ignored: true
                }
            }
        }

        HoverButton {
            id: more
            objectName: "moreButton"
            anchors.right: parent.right
            width: 28 + 6
            height: content.height
            opacity: rowHover.hovered || root.isMenuOpen ? 1 : 0
            onClicked: root.menuToggled(!root.isMenuOpen)
            Accessible.name: qsTr("More options for \u201C%1\u201D").arg(root.title)

            HelpTip {
                helpText: qsTr("More")
                shown: more.hovered
            }
            Rectangle {
                anchors.verticalCenter: parent.verticalCenter
                width: 28
                height: 28
                radius: 8
                color: more.lit || root.isMenuOpen ? Theme.borderTint(0x000000, 0.06) : "transparent"

                VeskoIcon {
                    anchors.centerIn: parent
                    width: 16
                    height: 16
                    name: "moreLu"
                    size: 16
                    lineWidth: 2
                    roundCaps: true
                    color: more.lit || root.isMenuOpen ? Theme.neutral900 : Theme.neutral500
                }
            }

            FloatingMenuModifier {
                id: menu
                objectName: "rowMenu"
                alignment: Qt.AlignBottom | Qt.AlignRight
                anchor: Qt.point(1, 0)
                offset: Qt.size(-6, 2)
                closesOnEscape: true
                onDismissed: if (root.isMenuOpen) root.menuToggled(false)
                menu: Component {
                    FloatingSurface {
                        radius: 10
                        padding: 5
                        borderColor: Theme.neutral200
                        shadowLayers: [
                            { color: Theme.shadowTint(0x000000, 0.10), radius: 12.5, x: 0, y: 10 },
                            { color: Theme.shadowTint(0x000000, 0.04), radius: 0.5, x: 0, y: 0 }
                        ]

                        ModalEntrance {
                            target: parent
                            duration: 0.12
                            offsetY: -4
                        }
                        Column {
                            spacing: 2
                            width: Math.max(148, implicitWidth)

                            HistoryMenuItem {
                                objectName: "renameItem"
                                glyph: "pencilLine"
                                title: qsTr("Rename")
                                onClicked: root.renameRequested()
                            }
                            HistoryMenuItem {
                                objectName: "deleteItem"
                                glyph: "luTrash"
                                title: qsTr("Delete")
                                danger: true
                                onClicked: root.deleteRequested()
                            }
                        }
                    }
                }
            }
            Binding { target: menu; property: "isPresented"; value: root.isMenuOpen }
        }
    }

    Loader {
        id: rename
        active: root.isRenaming
        x: 14
        y: 8
        width: root.width - 14 - 10
        height: 32
        sourceComponent: Item {
            Rectangle {
                anchors.fill: parent
                anchors.margins: -3
                radius: 11
                color: Qt.alpha(Theme.accent, 0.15)
            }
            Rectangle {
                anchors.fill: parent
                radius: 8
                color: Theme.surface
                border.width: 1
                border.color: Theme.accent
            }
            TextInput {
                id: field
                objectName: "renameField"
                x: 10
                width: parent.width - 20
                anchors.verticalCenter: parent.verticalCenter
                clip: true
                text: root.renameText
                font: Theme.variableFont("Inter-Regular", 14, 600, 14)
                color: Theme.neutral900
                selectByMouse: true
                onTextEdited: root.renameEdited(field.text)
                onAccepted: root.commitRequested()
                // Leaving the field saves, as Return does; after Escape nothing is in rename any
                // more and the model ignores the commit.
                onActiveFocusChanged: if (!field.activeFocus) root.commitRequested()
                Component.onCompleted: field.forceActiveFocus()
                Accessible.role: Accessible.EditableText
                Accessible.name: qsTr("Chat name")

                Text {
                    anchors.verticalCenter: parent.verticalCenter
                    visible: field.text === "" && field.preeditText === ""
                    text: qsTr("Chat name")
                    textFormat: Text.PlainText
                    font: field.font
                    color: Theme.neutral500
                    Accessible.ignored: true
                }
            }
        }
    }
}
