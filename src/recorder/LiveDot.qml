import QtQuick
import Vesko.Design
import Vesko.Recorder

// The red recording dot with a halo that pulses outwards; every dot keys its phase to the clock,
// so two on screen move in step. Still (and without a halo) under reduce motion.
Item {
    id: root

    property var halo: RecorderRules.liveDotHalo(new Date(), Theme.reduceMotion)

    implicitWidth: 18
    implicitHeight: 18
    Accessible.ignored: true

    FrameAnimation {
        running: root.visible && !Theme.reduceMotion
        onTriggered: root.halo = RecorderRules.liveDotHalo(new Date(), Theme.reduceMotion)
    }

    Rectangle {
        objectName: "halo"
        anchors.centerIn: parent
        width: root.halo.diameter
        height: width
        radius: width / 2
        color: Theme.token("dangerBright")
        opacity: Theme.reduceMotion ? 0 : root.halo.opacity
    }

    Rectangle {
        objectName: "dot"
        anchors.centerIn: parent
        width: 10
        height: 10
        radius: 5
        color: Theme.token("dangerBright")
    }
}
