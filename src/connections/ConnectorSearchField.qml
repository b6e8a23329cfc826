import QtQuick
import Vesko.Design

// The page's search field. It shows the query it is given and reports each edit; the clear
// button empties it and keeps the keyboard in the field.
Item {
    id: root

    required property string text
    required property string placeholder
    required property string label
    readonly property bool focused: input.activeFocus

    signal edited(string text)
    signal cleared()

    function focusField() {
        input.forceActiveFocus()
    }

    implicitWidth: 260
    implicitHeight: 32

    Rectangle {
        objectName: "focusHalo"
        x: -3
        y: -3
        width: root.width + 6
        height: root.height + 6
        radius: 11
        color: Theme.accent
        opacity: root.focused ? 0.14 : 0

        Behavior on opacity {
            NumberAnimation {
                duration: Theme.quickEaseDuration
                easing.type: Easing.Bezier
                easing.bezierCurve: Theme.quickEaseCurve
            }
        }
    }

    Rectangle {
        anchors.fill: parent
        radius: 8
        color: Theme.surface
        border.width: 1
        border.color: root.focused ? Theme.accent : Theme.neutral200

        Behavior on border.color {
            ColorAnimation {
                duration: Theme.quickEaseDuration
                easing.type: Easing.Bezier
                easing.bezierCurve: Theme.quickEaseCurve
            }
        }
    }

    VeskoIcon {
        id: glass
        x: 10
        anchors.verticalCenter: parent.verticalCenter
        name: "luSearch"
        size: 14
        lineWidth: 2.2
        roundCaps: true
        color: Theme.neutral400
    }

    TextInput {
        id: input
        objectName: "searchInput"
        anchors.left: glass.right
        anchors.leftMargin: 7
        anchors.right: clear.visible ? clear.left : parent.right
        anchors.rightMargin: 7
        anchors.verticalCenter: parent.verticalCenter
        text: root.text
        font: Theme.appFont("Satoshi-Regular", 13)
        color: Theme.neutral900
        selectByMouse: true
        clip: true
        Accessible.role: Accessible.EditableText
        Accessible.name: root.label
        onTextEdited: root.edited(input.text)

        Text {
            objectName: "placeholder"
            anchors.verticalCenter: parent.verticalCenter
            visible: input.text.length === 0
            text: root.placeholder
            textFormat: Text.PlainText
            font: input.font
            color: Theme.neutral400
            Accessible.ignored: true
        }
    }

    HoverButton {
        id: clear
        objectName: "clearButton"
        anchors.right: parent.right
        anchors.rightMargin: 7
        anchors.verticalCenter: parent.verticalCenter
        visible: root.text.length > 0
        radius: 9
        focusPolicy: Qt.NoFocus
        tooltipTitle: qsTr("Clear search")
        Accessible.name: qsTr("Clear search")
        onClicked: {
            root.cleared()
            input.forceActiveFocus()
        }

        Rectangle {
            width: 18
            height: 18
            radius: 9
            color: clear.lit ? Theme.neutral200 : Theme.neutral100

            Behavior on color {
                ColorAnimation {
                    duration: Theme.quickEaseDuration
                    easing.type: Easing.Bezier
                    easing.bezierCurve: Theme.quickEaseCurve
                }
            }

            VeskoIcon {
                anchors.centerIn: parent
                name: "x"
                size: 11
                lineWidth: 2.4
                roundCaps: true
                color: clear.lit ? Theme.neutral900 : Theme.neutral500

                Behavior on color {
                    ColorAnimation {
                        duration: Theme.quickEaseDuration
                        easing.type: Easing.Bezier
                        easing.bezierCurve: Theme.quickEaseCurve
                    }
                }
            }
        }
    }
}
