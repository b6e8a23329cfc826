import QtQuick
import Vesko.Design

// The gallery's search box: a field with a search glyph, a prompt while empty, and a clear
// button while it holds text. It writes only through `edited` and takes the keyboard on
// `focusField()`; its accent border and ring show while it has the keyboard.
FocusScope {
    id: root

    property string query
    readonly property bool isFocused: input.activeFocus

    signal edited(string query)

    function focusField() {
        input.forceActiveFocus()
    }

    implicitWidth: 260
    implicitHeight: Math.ceil(input.implicitHeight) + 18

    // The focus ring, 3 points beyond the field.
    Rectangle {
        objectName: "searchFocusRing"
        x: -3
        y: -3
        width: root.width + 6
        height: root.height + 6
        radius: 13
        color: Theme.accent
        opacity: root.isFocused ? 0.14 : 0

        Behavior on opacity {
            NumberAnimation {
                duration: Theme.quickEaseDuration
                easing.type: Easing.Bezier
                easing.bezierCurve: Theme.quickEaseCurve
            }
        }
    }

    Rectangle {
        objectName: "searchFrame"
        anchors.fill: parent
        radius: 10
        color: Theme.surface
        border.width: 1
        border.color: root.isFocused ? Theme.accent : Theme.neutral200

        Behavior on border.color {
            ColorAnimation {
                duration: Theme.quickEaseDuration
                easing.type: Easing.Bezier
                easing.bezierCurve: Theme.quickEaseCurve
            }
        }
    }

    TextInput {
        id: input
        objectName: "searchInput"
        x: 33
        width: root.width - 33 - 30
        anchors.verticalCenter: parent.verticalCenter
        clip: true
        focus: true
        text: root.query
        font: Theme.variableFont("PlusJakartaSans-Regular", 13.5, 400)
        color: Theme.ink
        selectByMouse: true
        selectionColor: Theme.accentSurface
        selectedTextColor: Theme.ink
        onTextEdited: root.edited(input.text)
        Accessible.role: Accessible.EditableText
        Accessible.name: "Search templates"

        GalleryText {
            anchors.verticalCenter: parent.verticalCenter
            visible: input.text.length === 0
            text: "Search templates"
            size: 13.5
            color: Theme.neutral400
            Accessible.ignored: true
        }
    }

    VeskoIcon {
        x: 11
        anchors.verticalCenter: parent.verticalCenter
        name: "luSearch"
        size: 15
        lineWidth: 2.2
        roundCaps: true
        color: Theme.neutral400
        enabled: false
    }

    HoverButton {
        id: clear
        objectName: "clearSearch"
        x: root.width - 8 - width
        anchors.verticalCenter: parent.verticalCenter
        visible: root.query !== ""
        radius: 9
        Accessible.name: "Clear search"
        onClicked: {
            root.edited("")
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
                size: 13
                lineWidth: 2.4
                roundCaps: true
                color: clear.lit ? Theme.ink : Theme.neutral500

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
