import QtQuick
import Vesko.Design

// One row of the Browse tab, as its kind says: a section title, a group heading or a provider.
Column {
    id: root

    required property string rowId
    required property string kind
    required property string title
    required property string description
    required property bool isFirst
    required property real topPadding
    required property string provider
    required property string buttonTitle
    required property string buttonIcon
    required property bool buttonBusy
    required property bool buttonEnabled
    required property string buttonAccessibleName
    required property string markAsset
    required property string markLetter
    required property color markBadge

    signal connectClicked(string kind, string provider)

    ConnectorSectionTitle {
        visible: root.kind === "section"
        width: root.width
        text: root.title
        isFirst: root.isFirst
    }

    Item {
        visible: root.kind === "group"
        width: root.width
        implicitHeight: root.topPadding + heading.implicitHeight + 8
        Accessible.role: Accessible.Heading
        Accessible.name: root.title

        Text {
            id: heading
            y: root.topPadding
            text: root.title
            textFormat: Text.PlainText
            font: {
                const face = Theme.appFont("Satoshi-Bold", 12)
                face.capitalization = Font.AllUppercase
                face.letterSpacing = 0.24
                return face
            }
            color: Theme.neutral500
            Accessible.ignored: true
        }
    }

    ConnectorProviderRow {
        objectName: "providerRow"
        visible: root.kind === "calendar" || root.kind === "tool"
        width: root.width
        title: root.title
        description: root.description
        markAsset: root.markAsset
        markLetter: root.markLetter
        markBadge: root.markBadge
        buttonTitle: root.buttonTitle
        buttonIcon: root.buttonIcon
        buttonBusy: root.buttonBusy
        buttonEnabled: root.buttonEnabled
        buttonAccessibleName: root.buttonAccessibleName
        onConnectClicked: root.connectClicked(root.kind, root.provider)
    }
}
