import QtQuick
import Vesko.Design
import Vesko.Settings

// A settings row: its title and description at the leading side and its control at the trailing
// side at the control's own size, centred, 24 pt apart, 13 pt above and below, with the hairline
// along its bottom edge. While a select inside has its menu open the row rises above the rows
// that follow, so that the menu is not covered.
Item {
    id: root

    required property string title
    required property string description
    default property alias control: controlBox.data

    readonly property bool elevated: root.SettingsMenuOpen.anyOpen

    implicitWidth: text.implicitWidth + 24 + controlBox.width
    implicitHeight: Math.max(text.implicitHeight, controlBox.height) + 26
    z: root.elevated ? 1 : 0

    SettingsRowText {
        id: text
        width: Math.max(0, root.width - 24 - controlBox.width)
        anchors.verticalCenter: parent.verticalCenter
        title: root.title
        description: root.description
    }

    Item {
        id: controlBox
        objectName: "rowControl"
        anchors.right: parent.right
        anchors.verticalCenter: parent.verticalCenter
        width: childrenRect.width
        height: childrenRect.height
    }

    SettingsDivider {}
}
