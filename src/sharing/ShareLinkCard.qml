import QtQuick
import Vesko.Design

// The note's public link in a read-only field (one click selects all of it) with a copy button
// that never gives up its width. The card's edge darkens while the field has the keyboard; the
// button turns green with "Copied" while the container says the link was just copied.
Item {
    id: root

    required property string url
    required property bool isCopied
    readonly property bool isFieldFocused: field.activeFocus

    // How far the card stands in its focused look, from 0 to 1, on the kit's quick ease: its edge
    // darkens and its shadow deepens and spreads together.
    readonly property real focusness: priv.focusness

    signal copyRequested

    implicitHeight: Math.max(copyButton.implicitHeight, 18) + 12

    QtObject {
        id: priv

        property real focusness: root.isFieldFocused ? 1 : 0

        Behavior on focusness {
            NumberAnimation {
                duration: Theme.quickEaseDuration
                easing.type: Easing.Bezier
                easing.bezierCurve: Theme.quickEaseCurve
            }
        }
    }

    ShadowStack {
        objectName: "linkCardShadow"
        anchors.fill: parent
        layers: [{ color: Theme.shadowTint(0x000000, 0.02 + 0.03 * root.focusness),
                   radius: 1.5 + 0.5 * root.focusness, x: 0, y: 1 }]

        Rectangle {
            objectName: "linkCardFace"
            width: root.width
            height: root.height
            radius: 10
            color: Theme.surface
            border.width: 1
            border.color: Theme.borderTint(0x000000, 0.08 + 0.12 * root.focusness)
        }
    }

    VeskoIcon {
        id: linkIcon
        x: 12
        anchors.verticalCenter: parent.verticalCenter
        name: "link"
        size: 15
        lineWidth: 2
        roundCaps: true
        color: Theme.inkStone
    }

    TextInput {
        id: field
        objectName: "shareLinkField"
        x: linkIcon.x + 15 + 8
        width: copyButton.x - 10 - x
        height: 18
        anchors.verticalCenter: parent.verticalCenter
        verticalAlignment: TextInput.AlignVCenter
        readOnly: true
        selectByMouse: false
        clip: true
        autoScroll: false
        text: root.url
        font: Theme.monospacedFont(13.12)
        color: Theme.shareLinkText
        selectionColor: Theme.accentSurface
        selectedTextColor: Theme.ink
        Accessible.role: Accessible.EditableText
        Accessible.name: "Share link"
        Accessible.description: "Auto-generated share link (click to select)"

        // One click takes the keyboard and selects the whole link, whatever was dragged.
        MouseArea {
            anchors.fill: parent
            cursorShape: Qt.IBeamCursor
            onPressed: mouse => {
                field.forceActiveFocus()
                field.selectAll()
                mouse.accepted = true
            }
        }
    }

    // The tail of a link wider than the field, behind an ellipsis, while it is not being read.
    Rectangle {
        visible: !root.isFieldFocused && field.contentWidth > field.width
        x: field.x + field.width - width
        anchors.verticalCenter: parent.verticalCenter
        width: ellipsis.implicitWidth + 2
        height: 18
        color: Theme.surface

        Text {
            id: ellipsis
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            text: "…"
            textFormat: Text.PlainText
            font: field.font
            color: Theme.shareLinkText
            Accessible.ignored: true
        }
    }

    HoverButton {
        id: copyButton
        objectName: "linkCopyButton"
        x: root.width - 6 - width
        anchors.verticalCenter: parent.verticalCenter
        radius: 7
        Accessible.name: root.isCopied ? "Copied" : "Copy link"
        onClicked: root.copyRequested()

        Rectangle {
            width: copyRow.implicitWidth + 28
            height: copyRow.implicitHeight + 16
            radius: 7
            color: copyButton.lit ? Theme.neutral800 : Theme.ink

            Behavior on color {
                ColorAnimation {
                    duration: Theme.quickEaseDuration
                    easing.type: Easing.Bezier
                    easing.bezierCurve: Theme.quickEaseCurve
                }
            }

            // The copied look comes and goes at once, over whatever the pointer does.
            Rectangle {
                objectName: "copiedFill"
                anchors.fill: parent
                radius: 7
                visible: root.isCopied
                color: Theme.teal
            }

            Row {
                id: copyRow
                anchors.centerIn: parent
                spacing: 6

                VeskoIcon {
                    anchors.verticalCenter: parent.verticalCenter
                    name: root.isCopied ? "check" : "copy"
                    size: 14
                    lineWidth: root.isCopied ? 2.5 : 2
                    roundCaps: true
                    color: root.isCopied ? Theme.white : Theme.onInk
                }
                ShareText {
                    objectName: "linkCopyLabel"
                    anchors.verticalCenter: parent.verticalCenter
                    text: root.isCopied ? "Copied" : "Copy link"
                    face: ""
                    size: 13.12
                    weight: 500
                    color: root.isCopied ? Theme.white : Theme.onInk
                    Accessible.ignored: true
                }
            }
        }
    }
}
