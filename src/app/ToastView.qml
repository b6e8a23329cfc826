import QtQuick
import QtQuick.Layouts
import Qt5Compat.GraphicalEffects
import Vesko.App
import Vesko.Design

// One line of news at the bottom of the window: a success or error badge, the text and a
// dismiss button. It rises in from 14 points lower while it fades in and comes into focus from a
// blur. Screen readers hear it as an alert that reads its text.
Item {
    id: root

    required property string text
    required property bool markedError

    readonly property bool isError: ToastLook.isError(root.text, root.markedError)

    signal dismiss

    implicitWidth: row.implicitWidth + 22
    implicitHeight: row.implicitHeight + 16
    width: implicitWidth
    height: implicitHeight

    Accessible.role: Accessible.AlertMessage
    Accessible.name: root.text

    ModalEntrance {
        target: card
        duration: 0.28
        scale: 0.96
        offsetY: 14
    }

    Item {
        id: card
        anchors.fill: parent

        // The shadows fall from the card's shape; the face drawn below covers it. (A shadow
        // kept inside the blurring layer would lose its drawing when the layer goes.)
        ShadowStack {
            anchors.fill: parent
            layers: [
                { color: Theme.shadowTint(0x000000, 0.11), radius: 18, x: 0, y: 14 },
                { color: Theme.shadowTint(0x000000, 0.045), radius: 7, x: 0, y: 4 }
            ]

            Rectangle {
                width: card.width
                height: card.height
                radius: 12
                color: Theme.surfaceRaised
                visible: false
            }
        }

        Item {
            id: face
            objectName: "toastCard"
            anchors.fill: parent

            // The entrance's blur, in points; the layer that draws it exists only while it runs.
            property real blur: 4

            layer.enabled: face.blur > 0
            layer.sourceRect: Qt.rect(-12, -12, face.width + 24, face.height + 24)
            layer.effect: FastBlur {
                radius: 2 * face.blur
            }

            NumberAnimation on blur {
                to: 0
                duration: Theme.motion(280)
                easing.type: Easing.Bezier
                easing.bezierCurve: Theme.entranceCurve
            }

            Rectangle {
                anchors.fill: parent
                radius: 12
                color: Theme.surfaceRaised
                border.width: 1
                border.color: Theme.borderTint(0x000000, 0.08)
            }

            RowLayout {
                id: row
                x: 10
                y: 8
                spacing: 12

                Rectangle {
                    objectName: "toastBadge"
                    implicitWidth: 30
                    implicitHeight: 30
                    radius: 8
                    color: root.isError ? Theme.dangerSurface : Theme.neutral100

                    VeskoIcon {
                        objectName: "toastIcon"
                        anchors.centerIn: parent
                        name: root.isError ? "alertCircle" : "luCheck"
                        size: root.isError ? 14 : 16
                        lineWidth: root.isError ? 2.2 : 2.4
                        roundCaps: true
                        color: root.isError ? Theme.dangerBright : Theme.tealBright
                    }
                }

                VeskoText {
                    objectName: "toastText"
                    text: root.text
                    textStyle: VeskoText.Toast
                    maximumLineCount: 1
                    Accessible.ignored: true
                }

                VeskoButton {
                    objectName: "toastDismiss"
                    Layout.leftMargin: 2
                    implicitWidth: 22
                    implicitHeight: 22
                    variant: VeskoButton.Icon
                    iconName: "luX"
                    iconSize: 14
                    radius: 6
                    hoverFill: Theme.neutral100
                    pressScale: 0.92
                    Accessible.name: qsTr("Dismiss notification")
                    onClicked: root.dismiss()
                }
            }
        }
    }
}
