import QtQuick
import Vesko.Design
import Vesko.Connections

// A connected tool's default target (team, project, repository or channel). It loads the
// tool's directory while it is on screen, keeps the current default listed even when the
// directory no longer has it, and reports a choice; the page sends it to the service.
Column {
    id: root

    required property string toolId
    required property string provider
    required property IntegrationsModel integrations
    required property bool hasDefaultTarget
    required property string defaultTargetId
    required property string defaultTargetName
    property bool disabled: false

    signal targetChosen(bool hasTarget, string targetId, string targetName)

    spacing: 4

    ToolTargetPickerModel {
        id: picker
        integrations: root.integrations
        toolId: root.toolId
        provider: root.provider
        hasDefaultTarget: root.hasDefaultTarget
        defaultTargetId: root.defaultTargetId
        defaultTargetName: root.defaultTargetName
        onTargetChosen: (hasTarget, targetId, targetName) => root.targetChosen(hasTarget, targetId, targetName)
    }

    Row {
        spacing: 8

        Text {
            anchors.verticalCenter: parent.verticalCenter
            text: picker.label
            textFormat: Text.PlainText
            font: Theme.appFont("Satoshi-Regular", 12.5)
            color: Theme.neutral500
            Accessible.ignored: true
        }

        ConnectorComboBox {
            id: combo
            objectName: "targetCombo"
            anchors.verticalCenter: parent.verticalCenter
            model: picker
            textRole: "text"
            valueRole: "targetId"
            currentIndex: picker.currentIndex
            enabled: !picker.loading && !root.disabled
            Accessible.name: picker.label
            onActivated: index => {
                picker.choose(index)
                // The box shows the tool's default until the service's answer brings a new one.
                combo.currentIndex = Qt.binding(() => picker.currentIndex)
            }
        }
    }

    Text {
        objectName: "targetFailure"
        visible: picker.failed
        text: qsTr("Couldn\u2019t load the list")
        textFormat: Text.PlainText
        font: Theme.appFont("Satoshi-Regular", 12.5)
        color: Theme.token("connectorWarning")
        Accessible.role: Accessible.StaticText
        Accessible.name: text
    }
}
