import QtQuick
import Qt5Compat.GraphicalEffects
import Vesko.Design

// The full-window layer behind a modal: it frosts (when `blur` is above 0) and tints the window,
// hosts the modal's content placed by `alignment` inside `padding`, and emits `dismiss` on a
// click outside the content (the margin included). A click on the content never reaches it. The
// whole fades in over 0.15 s when first shown; it leaves at once. Content that asks for the
// keyboard (focus: true) gets it in the focus scope the backdrop stands in.
Item {
    id: root

    property color tint: Theme.overlayTint(0x000000, 0.2)
    property real blur: 0
    property real padding: 0
    property int alignment: Qt.AlignCenter
    // What lies behind, to be frosted; without it the frosting is a plain veil.
    property Item blurSource: null
    property bool appeared: false
    default property alias content: contentBox.data

    signal dismiss

    anchors.fill: parent
    opacity: appeared ? 1 : 0

    Behavior on opacity {
        NumberAnimation {
            duration: Theme.motion(150)
            easing.type: Easing.Bezier
            easing.bezierCurve: Theme.easeOutCurve
        }
    }

    Item {
        id: material
        objectName: "material"
        anchors.fill: parent
        opacity: root.blur > 0 ? 0.35 : 0
        visible: opacity > 0

        FastBlur {
            anchors.fill: parent
            visible: root.blurSource !== null
            source: root.blurSource
            radius: 32
        }

        Rectangle {
            anchors.fill: parent
            color: Theme.dark ? "#2c2c2e" : "#f2f2f7"
            opacity: root.blurSource ? 0.6 : 1
        }
    }

    Rectangle {
        anchors.fill: parent
        color: root.tint
    }

    MouseArea {
        objectName: "backdropArea"
        anchors.fill: parent
        acceptedButtons: Qt.LeftButton | Qt.RightButton
        hoverEnabled: true
        onClicked: mouse => {
            if (mouse.button === Qt.LeftButton)
                root.dismiss();
        }
        onWheel: wheel => wheel.accepted = true
    }

    Item {
        id: contentBox
        objectName: "contentBox"

        width: childrenRect.width
        height: childrenRect.height
        x: (root.alignment & Qt.AlignLeft) ? root.padding
            : (root.alignment & Qt.AlignRight) ? root.width - root.padding - width
            : (root.width - width) / 2
        y: (root.alignment & Qt.AlignTop) ? root.padding
            : (root.alignment & Qt.AlignBottom) ? root.height - root.padding - height
            : (root.height - height) / 2

        // The content's own area takes every click, so none falls through to the backdrop.
        MouseArea {
            anchors.fill: parent
            z: -1
            acceptedButtons: Qt.AllButtons
            hoverEnabled: true
            onWheel: wheel => wheel.accepted = true
        }
    }

    Component.onCompleted: root.appeared = true
}
