import QtQuick
import Vesko.Ask.Widgets
import QtQuick.Controls
import Vesko.Ask
import Vesko.Design
import Vesko.Store

// The saved chats, over the trailing side of the Ask tab: a header with the close button, a
// search field and the list in sections by age. Escape closes the innermost open thing first (a
// row's menu, then a rename, then the panel). The list and its status come from the history
// model; the only state here is the search field's focus.
Rectangle {
    id: root

    required property WorkspaceStore store
    required property AskVeskoTabModel model
    readonly property AskHistoryModel history: root.model.history

    color: Theme.surface
    Accessible.role: Accessible.Pane
    Accessible.name: qsTr("Chat history")

    AskHistoryRows {
        id: rows
        history: root.history
    }

    // The search takes focus shortly after the panel shows, and at each request of the model.
    Timer {
        id: focusSoon
        interval: 120
        onTriggered: search.forceActiveFocus()
    }
    Component.onCompleted: focusSoon.start()
    Connections {
        target: root.history
        function onFocusRequestChanged() { focusSoon.restart() }
    }

    // Installed before any row menu, so a menu (installed later, asked first) takes Escape first.
    KeyMonitor {
        handler: event => {
            if (event.key !== Qt.Key_Escape || !root.model.isHistoryOpen)
                return false
            if (root.history.menuId !== "")
                root.history.menuId = ""
            else if (root.history.renamingId !== "")
                root.history.renamingId = ""
            else
                root.model.closeHistory()
            return true
        }
    }

    BoxShadow {
        caster: Qt.rect(-18, 0, root.width, root.height)
        tint: Theme.shadowTint(0x000000, 0.12)
        blur: 20
        z: -1
    }
    Rectangle {
        width: 1
        height: parent.height
        color: Theme.borderTint(0x000000, 0.06)
    }

    Item {
        id: header
        width: parent.width
        height: 16 + 30 + 10

        Text {
            x: 20
            y: 16
            height: 30
            verticalAlignment: Text.AlignVCenter
            text: qsTr("History")
            textFormat: Text.PlainText
            font: {
                const face = Theme.variableFont("Inter-Regular", 15, 600, 15)
                face.letterSpacing = -0.15
                return face
            }
            color: Theme.neutral900
            Accessible.role: Accessible.Heading
            Accessible.name: text
        }
        HoverButton {
            id: close
            objectName: "closeHistory"
            x: parent.width - 16 - 30
            y: 16
            width: 30
            height: 30
            radius: 15
            onClicked: root.model.closeHistory()
            Accessible.name: qsTr("Close history")

            HelpTip {
                helpText: qsTr("Close history")
                shown: close.hovered
            }
            Rectangle {
                width: 30
                height: 30
                radius: 15
                color: close.lit ? Theme.borderTint(0x000000, 0.04) : "transparent"
                VeskoIcon {
                    anchors.centerIn: parent
                    width: 16
                    height: 16
                    name: "luX"
                    size: 16
                    lineWidth: 2
                    roundCaps: true
                    color: close.lit ? Theme.neutral900 : Theme.neutral500
                }
            }
        }
    }

    Rectangle {
        id: searchBox
        x: 16
        anchors.top: header.bottom
        width: parent.width - 32
        height: 36
        radius: 10
        color: Theme.borderTint(0x000000, 0.04)

        VeskoIcon {
            x: 12
            anchors.verticalCenter: parent.verticalCenter
            width: 14
            height: 14
            name: "luSearch"
            size: 14
            lineWidth: 2
            roundCaps: true
            color: Theme.neutral500
        }
        TextInput {
            id: search
            objectName: "historySearch"
            x: 12 + 14 + 8
            anchors.verticalCenter: parent.verticalCenter
            width: parent.width - x - 12
            clip: true
            text: root.history.query
            font: Theme.variableFont("Inter-Regular", 13.5, 400, 14)
            color: Theme.neutral900
            selectByMouse: true
            onTextEdited: root.history.query = search.text
            Accessible.role: Accessible.EditableText
            Accessible.name: qsTr("Search chats")

            Text {
                anchors.verticalCenter: parent.verticalCenter
                visible: search.text === "" && search.preeditText === ""
                text: qsTr("Search chats")
                textFormat: Text.PlainText
                font: search.font
                color: Theme.neutral500
                Accessible.ignored: true
            }
        }
    }

    ListView {
        id: list
        objectName: "historyList"
        anchors.top: searchBox.bottom
        anchors.topMargin: 8
        anchors.bottom: parent.bottom
        x: 8
        width: parent.width - 16
        bottomMargin: 12
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        model: rows
        ScrollBar.vertical: ScrollBar {}

        header: Column {
            width: list.width

            Text {
                objectName: "historyError"
                width: parent.width
                visible: root.history.error !== ""
                topPadding: 10
                bottomPadding: 10
                leftPadding: 16
                rightPadding: 16
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
                text: root.history.error
                textFormat: Text.PlainText
                font: Theme.variableFont("Inter-Regular", 13, 400, 14)
                color: Theme.danger
                Accessible.role: Accessible.AlertMessage
                Accessible.name: text
            }
            Text {
                objectName: "historyStatus"
                width: parent.width
                visible: rows.statusText !== ""
                topPadding: 28
                leftPadding: 16
                rightPadding: 16
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
                // Three points between its lines; Qt also leaves them under the last one.
                bottomPadding: 28 - 3
                lineHeightMode: Text.FixedHeight
                lineHeight: statusMetrics.height + 3
                text: rows.statusText
                textFormat: Text.PlainText
                font: Theme.variableFont("Inter-Regular", 13, 400, 14)
                color: Theme.neutral500
                Accessible.role: Accessible.StaticText
                Accessible.name: text

                FontMetrics {
                    id: statusMetrics
                    font: Theme.variableFont("Inter-Regular", 13, 400, 14)
                }
            }
        }

        delegate: AskHistoryListItem {
            width: list.width
            store: root.store
            tabModel: root.model
            history: root.history
        }
    }
}
