import QtQuick
import Vesko.Design
import Vesko.Connections

// What Vesko may do in a connected tool: read and create (or post), or only read. It reports a
// choice; the page sends it to the service.
Row {
    id: root

    required property string workspaceName
    required property string access
    required property string category
    property bool disabled: false

    signal accessChosen(string access)

    spacing: 8

    Text {
        anchors.verticalCenter: parent.verticalCenter
        text: qsTr("Vesko can")
        textFormat: Text.PlainText
        font: Theme.appFont("Satoshi-Regular", 12.5)
        color: Theme.neutral500
        Accessible.ignored: true
    }

    ConnectorComboBox {
        id: combo
        objectName: "accessCombo"
        anchors.verticalCenter: parent.verticalCenter
        maximumWidth: 260
        model: [ConnectorRules.accessMenuText("read_write", root.category),
                ConnectorRules.accessMenuText("read_only", root.category)]
        currentIndex: root.access === "read_only" ? 1 : 0
        enabled: !root.disabled
        Accessible.name: ConnectorRules.accessPickerTitle(root.workspaceName)

        HoverHelp {
            helpText: ConnectorRules.accessDescription(root.access, root.category)
            shown: combo.hovered
        }
        onActivated: index => {
            root.accessChosen(index === 1 ? "read_only" : "read_write")
            combo.currentIndex = Qt.binding(() => root.access === "read_only" ? 1 : 0)
        }
    }
}
