pragma ComponentBehavior: Bound
import QtQuick
import Vesko.Design
import Vesko.Settings
import Vesko.Connections

// The Connected tab: the count line while a search hides some, the cards (accounts, then tools),
// the note about apps this version cannot manage, or the empty state.
Column {
    id: root

    required property ConnectorsPageModel page

    spacing: 0

    Item {
        visible: root.page.countLine !== "" && root.page.connectedShownCount > 0
        width: root.width
        implicitHeight: countLine.implicitHeight + 8

        TabularDigitsText {
            id: countLine
            objectName: "countLine"
            text: root.page.countLine
            font: Theme.appFont("Satoshi-Regular", 12.5)
            color: Theme.neutral500
        }
    }

    Column {
        objectName: "cards"
        visible: root.page.connectedShownCount > 0
        width: root.width
        spacing: 8

        Repeater {
            model: root.page.cards
            delegate: ConnectorCard {
                width: root.width
                anyBusy: root.page.anyBusy
                integrations: root.page.integrations
                onButtonClicked: {
                    if (buttonKind === "reconnect") {
                        if (isTool)
                            root.page.connectTool(reconnectProvider, true)
                        else
                            root.page.connectCalendar(reconnectProvider)
                    } else if (isTool) {
                        root.page.useToolByDefault(cardId)
                    } else {
                        root.page.useForMeetings(cardId)
                    }
                }
                onAskDisconnect: root.page.askDisconnect(cardId)
                onKeepConnection: root.page.keepConnection()
                onConfirmDisconnect: isTool ? root.page.disconnectTool(cardId)
                                            : root.page.disconnectAccount(cardId)
                onAccessChosen: access => root.page.setAccess(cardId, access)
                onTargetChosen: (hasTarget, targetId, targetName) =>
                                root.page.setDefaultTarget(cardId, hasTarget, targetId, targetName)
            }
        }
    }

    Item {
        visible: root.page.unknownAppsNote !== "" && root.page.connectedShownCount > 0
        width: root.width
        implicitHeight: note.implicitHeight + 10

        Text {
            id: note
            objectName: "unknownAppsNote"
            y: 10
            width: root.width
            text: root.page.unknownAppsNote
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            font: Theme.appFont("Satoshi-Regular", 12.5)
            color: Theme.neutral500
            Accessible.role: Accessible.StaticText
            Accessible.name: text
        }
    }

    Column {
        objectName: "emptyState"
        visible: root.page.totalConnected === 0
        width: root.width
        topPadding: 6
        bottomPadding: 6
        spacing: 12

        Text {
            width: root.width
            text: qsTr("Nothing connected yet. Connect your calendar and work apps so Vesko can act on what you agree in meetings.")
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            font: Theme.appFont("Satoshi-Regular", 13.5)
            color: Theme.neutral600
            Accessible.role: Accessible.StaticText
            Accessible.name: text
        }

        SettingsSecondaryButton {
            objectName: "browseConnectorsButton"
            title: qsTr("Browse connectors")
            onClicked: root.page.selectTab("browse")
        }
    }
}
