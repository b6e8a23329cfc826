import QtQuick
import Vesko.Design

// The emoji a bubble or an attachment stack wears at its top corner, 30 × 30. Given an emoji it
// comes in, fading and springing up from half its size about its centre; given none it goes the
// same way, still showing the emoji it wore. Under reduce motion it only fades, at its full size.
Item {
    id: root

    // Empty: no reaction, the badge goes.
    required property string emoji
    property bool reduceMotion: Theme.reduceMotion

    readonly property bool shown: root.emoji !== ""

    implicitWidth: 30
    implicitHeight: 30
    visible: root.opacity > 0
    opacity: root.shown ? 1 : 0
    scale: root.shown || root.reduceMotion ? 1 : 0.5
    Accessible.role: Accessible.StaticText
    Accessible.name: qsTr("Reaction ") + priv.face

    Behavior on opacity {
        NumberAnimation {
            duration: Theme.fade(200)
            easing.type: Easing.Bezier
            easing.bezierCurve: Theme.quickEaseCurve
        }
    }
    // A spring that answers in 0.3 s, damped to 0.65 of critical: from half its size the badge
    // passes its size by 3 % about 0.2 s in and rests by 0.35 s. The animation steps its spring
    // every 16 ms; these two values make those steps follow that spring's path (fitted to it:
    // the spring's own stiffness and damping per step, 7.0 and 0.44, would undershoot it).
    Behavior on scale {
        enabled: !root.reduceMotion
        SpringAnimation {
            spring: 4.74
            damping: 0.32
            epsilon: 0.002
        }
    }

    QtObject {
        id: priv

        // The emoji last worn, shown while the badge goes.
        property string face
    }
    onEmojiChanged: if (root.emoji !== "") priv.face = root.emoji
    Component.onCompleted: priv.face = root.emoji

    ShadowStack {
        anchors.fill: parent
        layers: [{ color: Theme.shadowTint(0x000000, 0.08), radius: 2, x: 0, y: 1 }]

        Rectangle {
            anchors.fill: parent
            radius: width / 2
            color: Theme.surface

            Rectangle {
                anchors.fill: parent
                anchors.margins: 2
                radius: width / 2
                color: Theme.surfaceRaised
                border.width: 1
                border.color: Theme.token("actHairline")

                VeskoText {
                    objectName: "reactionEmoji"
                    anchors.centerIn: parent
                    text: priv.face
                    font.pixelSize: 13
                    Accessible.ignored: true
                }
            }
        }
    }
}
