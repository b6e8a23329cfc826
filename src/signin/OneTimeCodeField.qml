import QtQuick
import Vesko.Design
import Vesko.SignIn

// One box per character of a one-time code over a text input that is there but unseen: the
// input takes typing, paste and autofill, the boxes only mirror its text. The owner keeps the
// text to digits and to the right length; this control neither filters nor counts.
Item {
    id: root

    // The text typed so far. The owner reads it and may write it back cleaned.
    property string code: ""
    property int length: 6
    // Keyboard focus of the hidden input; the owner may set it, clicks on the boxes set it.
    property bool isFocused: false
    property bool isEnabled: true

    readonly property var characters: SignInSupport.graphemes(root.code)
    // The first empty box, or the last once every box is filled; none without focus.
    readonly property int activeIndex: root.isFocused && root.isEnabled
                                       ? Math.min(root.length - 1, root.characters.length) : -1

    implicitWidth: Math.max(0, root.length * 50 + (root.length - 1) * 12)
    implicitHeight: 58
    opacity: root.isEnabled ? 1.0 : 0.6

    onCodeChanged: {
        if (input.text !== root.code)
            input.text = root.code
    }
    onIsFocusedChanged: priv.syncFocus()
    onIsEnabledChanged: priv.syncFocus()

    QtObject {
        id: priv

        function syncFocus() {
            if (root.isFocused && root.isEnabled && !input.activeFocus)
                input.forceActiveFocus()
            else if (!root.isFocused && input.activeFocus)
                input.focus = false
        }
    }

    TextInput {
        id: input
        objectName: "codeInput"

        anchors.fill: parent
        opacity: 0.02
        enabled: root.isEnabled
        color: "transparent"
        selectionColor: "transparent"
        selectedTextColor: "transparent"
        cursorDelegate: Item {}
        activeFocusOnTab: true
        inputMethodHints: Qt.ImhNoPredictiveText | Qt.ImhSensitiveData
        verticalAlignment: TextInput.AlignVCenter
        Accessible.role: Accessible.EditableText
        Accessible.name: qsTr("6-digit verification code")

        Component.onCompleted: text = root.code
        onTextEdited: root.code = text
        onActiveFocusChanged: {
            if (root.isFocused !== activeFocus && (activeFocus || root.isEnabled))
                root.isFocused = activeFocus
        }
    }

    Row {
        id: boxes
        objectName: "boxes"

        readonly property real boxWidth: root.length > 0
                                         ? Math.max(0, (root.width - (root.length - 1) * spacing) / root.length)
                                         : 0

        anchors.fill: parent
        spacing: 12
        Accessible.ignored: true

        Repeater {
            model: Math.max(0, root.length)

            delegate: CodeDigitBox {
                width: boxes.boxWidth
                active: index === root.activeIndex
                character: index < root.characters.length ? root.characters[index] : ""
            }
        }
    }

    // Not disabled with the input: a click still claims the focus flag.
    MouseArea {
        anchors.fill: boxes
        onClicked: root.isFocused = true
    }
}
