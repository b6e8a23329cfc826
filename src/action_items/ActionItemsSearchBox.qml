import QtQuick
import Vesko.Design

// The hub's search field: a magnifier, the text ("Search" while empty), and either the "/" hint
// or, once anything is typed, a button that empties it and keeps the cursor. Escape empties it
// and leaves it.
Item {
    id: root

    property string query
    readonly property bool focused: field.activeFocus

    signal edited(string text)

    function focusField() {
        field.forceActiveFocus();
    }

    function clear(keepFocus) {
        root.edited("");
        if (keepFocus)
            field.forceActiveFocus();
        else
            field.focus = false;
    }

    implicitWidth: 360
    implicitHeight: 34

    // The focus halo, 3 points beyond the box.
    Rectangle {
        objectName: "searchHalo"
        x: -3
        y: -3
        width: root.width + 6
        height: root.height + 6
        radius: 12
        color: Theme.borderTint(0x18181B, root.focused ? 0.06 : 0)

        Behavior on color {
            enabled: !Theme.reduceMotion
            ColorAnimation { duration: 140; easing.type: Easing.Bezier; easing.bezierCurve: Theme.quickEaseCurve }
        }
    }

    Rectangle {
        objectName: "searchBox"
        anchors.fill: parent
        radius: 9
        color: Theme.surface
        border.width: 1
        border.color: root.focused ? Theme.neutral400 : Theme.token("hubHairline")

        Behavior on border.color {
            enabled: !Theme.reduceMotion
            ColorAnimation { duration: 140; easing.type: Easing.Bezier; easing.bezierCurve: Theme.quickEaseCurve }
        }
    }

    VeskoIcon {
        id: magnifier
        x: 11
        anchors.verticalCenter: parent.verticalCenter
        width: 14
        height: 14
        name: "search"
        size: 14
        lineWidth: 2
        roundCaps: true
        color: root.focused ? Theme.neutral500 : Theme.neutral400

        Behavior on color {
            enabled: !Theme.reduceMotion
            ColorAnimation { duration: 140; easing.type: Easing.Bezier; easing.bezierCurve: Theme.quickEaseCurve }
        }
    }

    TextInput {
        id: field
        objectName: "searchField"
        x: magnifier.x + magnifier.width + 8
        width: trailing.x - 8 - x
        anchors.verticalCenter: parent.verticalCenter
        text: root.query
        clip: true
        selectByMouse: true
        font: Theme.variableFont("Inter-Regular", 13, 400, 14)
        color: Theme.neutral900
        selectionColor: Qt.alpha(Theme.accent, 0.25)
        selectedTextColor: Theme.neutral900
        Accessible.role: Accessible.EditableText
        Accessible.name: qsTr("Search")
        onTextEdited: root.edited(field.text)
        Keys.onEscapePressed: event => {
            root.clear(false);
            event.accepted = true;
        }

        Text {
            objectName: "searchPrompt"
            anchors.verticalCenter: parent.verticalCenter
            visible: field.text === ""
            text: qsTr("Search")
            textFormat: Text.PlainText
            font: field.font
            color: Theme.neutral400
            Accessible.ignored: true
        }
    }

    Item {
        id: trailing
        x: root.width - 8 - width
        anchors.verticalCenter: parent.verticalCenter
        width: 18
        height: 18

        HoverButton {
            id: clearButton
            objectName: "clearSearch"
            implicitWidth: 18
            implicitHeight: 18
            visible: root.query !== ""
            text: qsTr("Clear search")
            radius: 9
            onClicked: root.clear(true)

            Rectangle {
                width: 18
                height: 18
                radius: 9
                color: Theme.token("hubClearFill")
            }
            VeskoIcon {
                anchors.centerIn: parent
                width: 11
                height: 11
                name: "x"
                size: 11
                lineWidth: 2.5
                roundCaps: true
                color: Theme.neutral500
            }
        }

        Rectangle {
            objectName: "slashHint"
            anchors.fill: parent
            visible: root.query === ""
            radius: 5
            color: Theme.surfaceMuted
            border.width: 1
            border.color: Theme.token("hubHairline")
            Accessible.ignored: true

            Text {
                anchors.centerIn: parent
                text: "/"
                textFormat: Text.PlainText
                font: Theme.variableFont("Inter-Regular", 11, 500, 14)
                color: Theme.neutral400
            }
        }
    }
}
