import QtQuick
import QtQuick.Layouts
import Vesko.Design

// A row of the About page in the settings pages' row style: the title above the description on
// the leading side, the control (the row's children, if any) on the trailing side, and the row's
// divider along the bottom.
Item {
    id: root

    required property string title
    required property string description
    default property alias control: controlBox.data

    implicitHeight: Math.max(texts.implicitHeight, controlBox.implicitHeight) + 26

    RowLayout {
        anchors.fill: parent
        anchors.topMargin: 13
        anchors.bottomMargin: 13
        spacing: 24

        ColumnLayout {
            id: texts
            Layout.fillWidth: true
            Layout.alignment: Qt.AlignVCenter
            spacing: 2

            VeskoText {
                objectName: "rowTitle"
                Layout.fillWidth: true
                text: root.title
                font: Theme.appFont("Satoshi-Medium", 14)
                color: Theme.ink
                wrapMode: Text.Wrap
            }
            VeskoText {
                objectName: "rowDescription"
                Layout.fillWidth: true
                text: root.description
                font: Theme.appFont("Satoshi-Regular", 13)
                color: Theme.neutral600
                wrapMode: Text.Wrap
            }
        }

        Item {
            id: controlBox
            Layout.alignment: Qt.AlignVCenter
            implicitWidth: childrenRect.width
            implicitHeight: childrenRect.height
            visible: children.length > 0
        }
    }

    Rectangle {
        anchors.bottom: parent.bottom
        width: parent.width
        height: 1
        color: Theme.fillSubtle
    }
}
