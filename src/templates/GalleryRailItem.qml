import QtQuick
import Vesko.Design

// One row of the industry rail: its title and count, the active look (surface, border, marker and
// a faint shadow) when it is the rail's selection, and the industry's blurb as a tooltip where it
// has one. The active look wins over the hover look, and each eases in on its own curve.
HoverButton {
    id: root

    required property string title
    required property int count
    property string blurb
    required property bool isActive

    // How far the row stands in its active look and under the pointer, from 0 to 1: a change of
    // selection eases out over 0.14 s, a change of hover takes the kit's quick ease.
    readonly property real activeness: priv.activeness
    readonly property real hovering: priv.hovering

    implicitHeight: 36.8
    radius: 8
    tooltipTitle: root.blurb !== "" ? root.title : ""
    tooltipDescription: root.blurb
    Accessible.name: root.title
    Accessible.description: String(root.count)
    Accessible.selected: root.isActive

    QtObject {
        id: priv

        property real activeness: root.isActive ? 1 : 0
        property real hovering: root.lit ? 1 : 0

        Behavior on activeness {
            NumberAnimation {
                duration: Theme.motion(140)
                easing.type: Easing.Bezier
                easing.bezierCurve: Theme.easeOutCurve
            }
        }
        Behavior on hovering {
            NumberAnimation {
                duration: Theme.quickEaseDuration
                easing.type: Easing.Bezier
                easing.bezierCurve: Theme.quickEaseCurve
            }
        }
    }

    Rectangle {
        objectName: "railHoverFill"
        width: root.width
        height: root.height
        radius: 8
        color: Theme.railHover
        opacity: root.hovering * (1 - root.activeness)
        visible: opacity > 0
    }

    // The active look: the surface with its edge on a faint shadow, made only while it shows.
    Loader {
        objectName: "railActiveLook"
        width: root.width
        height: root.height
        active: root.activeness > 0
        sourceComponent: ShadowStack {
            objectName: "railShadow"
            layers: [{ color: Theme.shadowTint(0x111316, 0.06 * root.activeness), radius: 1, x: 0, y: 1 }]

            Rectangle {
                objectName: "railFill"
                width: root.width
                height: root.height
                radius: 8
                color: Theme.surface
                border.width: 1
                border.color: Theme.fillSelected
                opacity: root.activeness
            }
        }
    }

    // The active marker on the leading edge.
    Rectangle {
        objectName: "railMarker"
        x: 0
        y: 8
        width: 2
        height: root.height - 16
        radius: 1
        color: Theme.ink
        opacity: root.activeness
        visible: opacity > 0
    }

    GalleryText {
        objectName: "railLabel"
        x: 11
        width: root.width - 22 - countText.implicitWidth - 10
        anchors.verticalCenter: parent.verticalCenter
        text: root.title
        size: 13
        weight: root.isActive ? 650 : 500
        tracking: -0.065
        elide: Text.ElideRight
        maximumLineCount: 1
        color: Qt.tint(Theme.neutral600, Qt.alpha(Theme.ink, Math.max(root.activeness, root.hovering)))
        Accessible.ignored: true
    }

    TabularDigitsText {
        id: countText
        objectName: "railCount"
        x: root.width - 11 - width
        anchors.verticalCenter: parent.verticalCenter
        text: String(root.count)
        font: Theme.variableFont("PlusJakartaSans-Regular", 11, 400)
        color: Theme.neutral400
        Accessible.ignored: true
    }
}
