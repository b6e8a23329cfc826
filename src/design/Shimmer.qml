import QtQuick
import Qt5Compat.GraphicalEffects
import Vesko.Design

// Sweeps a soft highlight across `target` (a placeholder), from the leading to the trailing edge,
// every `period` seconds. Place it over the target (anchors.fill); the highlight shows only where
// the target draws. Colours pair with stops as far as the shorter list reaches.
Item {
    id: root

    required property Item target
    property var colors: [Theme.shimmerEdge, Theme.shimmerMid, Theme.shimmerPeak, Theme.shimmerMid, Theme.shimmerEdge]
    property var stops: [0, 0.45, 0.5, 0.55, 1]
    property real period: 1.8
    property real phase: 0

    // Gradient stops made from the pairs, for the band below.
    readonly property var pairs: {
        const count = Math.min(root.colors.length, root.stops.length);
        const result = [];
        for (let i = 0; i < count; ++i)
            result.push({ color: root.colors[i], position: root.stops[i] });
        return result;
    }

    Item {
        id: band
        anchors.fill: parent
        visible: false

        Rectangle {
            objectName: "shimmerBand"
            width: 2.5 * root.width
            height: root.height
            x: root.width * (3.5 * root.phase) - 2.5 * root.width
            gradient: Gradient {
                id: sweep
                objectName: "shimmerGradient"
                orientation: Gradient.Horizontal
            }
        }
    }

    OpacityMask {
        anchors.fill: parent
        source: band
        maskSource: root.target
    }

    Component {
        id: stopComponent
        GradientStop {}
    }

    onPairsChanged: {
        const previous = [];
        for (let i = 0; i < sweep.stops.length; ++i)
            previous.push(sweep.stops[i]);
        const made = [];
        for (const pair of root.pairs)
            made.push(stopComponent.createObject(sweep, { color: pair.color, position: pair.position }));
        sweep.stops = made;
        for (const stop of previous)
            stop.destroy();
    }
    Component.onCompleted: pairsChanged()

    NumberAnimation on phase {
        from: 0
        to: 1
        duration: root.period * 1000
        loops: Animation.Infinite
        easing.type: Easing.Bezier
        easing.bezierCurve: Theme.shimmerCurve
        running: !Theme.reduceMotion && root.visible
    }
}
