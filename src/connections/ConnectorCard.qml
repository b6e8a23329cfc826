import QtQuick
import QtQuick.Layouts
import Vesko.Design
import Vesko.Connections

// A connected calendar account or tool on the Connected tab: its mark, name, tags and status,
// for an active tool its link and pickers, its button and its two-step disconnect. What shows
// comes worked out from the page model's card; this view places it and reports the clicks.
Rectangle {
    id: root

    required property string cardId
    required property bool shown
    required property bool isTool
    required property string title
    required property string statusText
    required property bool statusWarning
    required property var tags
    required property string buttonKind
    required property string buttonTitle
    required property bool buttonBusy
    required property bool buttonEnabled
    required property string reconnectProvider
    required property string disconnectName
    required property bool confirming
    required property bool disconnectBusy
    required property bool showsToolSettings
    required property url installLink
    required property bool showsTargetPicker
    required property string provider
    required property string category
    required property string access
    required property bool hasDefaultTarget
    required property string defaultTargetId
    required property string defaultTargetName
    required property string markAsset
    required property string markLetter
    required property color markBadge
    required property bool anyBusy
    required property IntegrationsModel integrations

    signal buttonClicked()
    signal askDisconnect()
    signal keepConnection()
    signal confirmDisconnect()
    signal accessChosen(string access)
    signal targetChosen(bool hasTarget, string targetId, string targetName)

    visible: root.shown
    implicitHeight: layout.implicitHeight + 24
    radius: 12
    color: Theme.surface
    border.width: 1
    border.color: Theme.neutral200

    RowLayout {
        id: layout
        x: 14
        y: 12
        width: root.width - 28
        spacing: 12

        ProviderMark {
            Layout.alignment: Qt.AlignVCenter
            iconAsset: root.markAsset
            letter: root.markLetter
            badge: root.markBadge
            size: 34
        }

        ColumnLayout {
            Layout.fillWidth: true
            Layout.alignment: Qt.AlignVCenter
            spacing: 2

            ColumnLayout {
                objectName: "cardInfo"
                Layout.fillWidth: true
                spacing: 2
                Accessible.role: Accessible.StaticText
                Accessible.name: [root.title].concat(root.tags).concat([root.statusText]).join(", ")

                RowLayout {
                    Layout.fillWidth: true
                    spacing: 8

                    Text {
                        objectName: "cardTitle"
                        Layout.fillWidth: implicitWidth > width
                        Layout.maximumWidth: implicitWidth
                        text: root.title
                        textFormat: Text.PlainText
                        font: Theme.appFont("Satoshi-Medium", 14)
                        color: Theme.neutral900
                        maximumLineCount: 1
                        elide: root.isTool ? Text.ElideRight : Text.ElideMiddle
                        Accessible.ignored: true

                        HoverHandler { id: titleHover }
                        HoverHelp {
                            helpText: root.title
                            shown: titleHover.hovered
                        }
                    }

                    Repeater {
                        model: root.tags
                        delegate: ConnectorTag {
                            required property string modelData
                            text: modelData
                        }
                    }

                    Item { Layout.fillWidth: true }
                }

                Text {
                    objectName: "cardStatus"
                    Layout.fillWidth: true
                    text: root.statusText
                    textFormat: Text.PlainText
                    font: Theme.appFont("Satoshi-Regular", 12.5)
                    color: root.statusWarning ? Theme.token("connectorWarning") : Theme.neutral500
                    maximumLineCount: 1
                    elide: Text.ElideMiddle
                    Accessible.ignored: true
                }
            }

            ConnectorLink {
                objectName: "installLink"
                Layout.topMargin: 2
                Layout.fillWidth: true
                visible: root.showsToolSettings && root.installLink.toString() !== ""
                title: qsTr("Choose which repositories Vesko can file issues in")
                url: root.installLink
            }

            ToolAccessPicker {
                objectName: "accessPicker"
                Layout.topMargin: 4
                visible: root.showsToolSettings
                workspaceName: root.title
                access: root.access
                category: root.category
                disabled: root.anyBusy
                onAccessChosen: access => root.accessChosen(access)
            }

            Loader {
                objectName: "targetPickerLoader"
                Layout.topMargin: 4
                // Made only while shown: the picker loads its list when it appears and stops when
                // it goes.
                active: root.showsTargetPicker
                visible: active
                sourceComponent: ToolTargetPicker {
                    toolId: root.cardId
                    provider: root.provider
                    integrations: root.integrations
                    hasDefaultTarget: root.hasDefaultTarget
                    defaultTargetId: root.defaultTargetId
                    defaultTargetName: root.defaultTargetName
                    disabled: root.anyBusy
                    onTargetChosen: (hasTarget, targetId, targetName) => root.targetChosen(hasTarget, targetId, targetName)
                }
            }
        }

        Row {
            Layout.alignment: Qt.AlignVCenter
            spacing: 8

            ConnectorButton {
                objectName: "cardButton"
                anchors.verticalCenter: parent.verticalCenter
                visible: root.buttonKind !== "none"
                title: root.buttonTitle
                glyph: root.buttonKind === "reconnect" ? "refreshCw" : ""
                busy: root.buttonBusy
                enabled: root.buttonEnabled
                Accessible.name: root.buttonTitle
                onClicked: root.buttonClicked()
            }

            ConnectorDisconnect {
                objectName: "disconnect"
                anchors.verticalCenter: parent.verticalCenter
                name: root.disconnectName
                confirming: root.confirming
                busy: root.disconnectBusy
                anyBusy: root.anyBusy
                onAsk: root.askDisconnect()
                onKeep: root.keepConnection()
                onConfirm: root.confirmDisconnect()
            }
        }
    }
}
