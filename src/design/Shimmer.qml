import QtQuick
import Vesko.Design

// Sweeps a soft highlight across `target` (a placeholder), from the leading to the trailing edge,
// every `period` seconds. Place it over the target (anchors.fill); the highlight shows only where
// the target draws. Colours pair with stops as far as the shorter list reaches (eight at most).
// The target is a rectangle under the shimmer, filling it: its corner radius and its colour's
// alpha shape the highlight. One shader draws the masked band, where a mask effect would render
// the band and the target offscreen for every placeholder on the page.
Item {
    id: root

    required property Item target
    property var colors: [Theme.shimmerEdge, Theme.shimmerMid, Theme.shimmerPeak, Theme.shimmerMid, Theme.shimmerEdge]
    property var stops: [0, 0.45, 0.5, 0.55, 1]
    property real period: 1.8
    // The band, in widths of the shimmer: how wide it is, and where its leading edge stands at
    // the start and at the end of a sweep (a band that ends left of where it starts runs back).
    property real bandSpan: 2.5
    property real bandFrom: -2.5
    property real bandTo: 1
    // The sweep's timing curve as an easing.bezierCurve list, or null for the kit's shimmer curve.
    property var curve: null
    readonly property real phase: !clock.ticking ? 0
                                  : root.curve ? Theme.loopPhase(clock.elapsed, root.period, root.curve)
                                  : Theme.shimmerPhase(clock.elapsed, root.period)

    // Gradient stops made from the pairs, for the band below.
    readonly property var pairs: {
        const count = Math.min(root.colors.length, root.stops.length);
        const result = [];
        for (let i = 0; i < count; ++i)
            result.push({ color: root.colors[i], position: root.stops[i] });
        return result;
    }

    ShaderEffect {
        id: band
        objectName: "shimmerBand"

        readonly property var pairs: root.pairs.slice(0, 8)

        function pairColor(i) { return i < band.pairs.length ? band.pairs[i].color : "transparent" }
        function pairPosition(i) { return i < band.pairs.length ? band.pairs[i].position : 1 }

        anchors.fill: parent

        // Read by the shader, by name.
        property size area: Qt.size(band.width, band.height)
        property real corner: root.target && root.target.radius !== undefined ? root.target.radius : 0
        property real maskAlpha: root.target && root.target.color !== undefined ? root.target.color.a : 1
        property real bandX: root.width * (root.bandFrom + (root.bandTo - root.bandFrom) * root.phase)
        property real bandWidth: root.bandSpan * root.width
        property int stopCount: band.pairs.length
        property color c0: band.pairColor(0)
        property color c1: band.pairColor(1)
        property color c2: band.pairColor(2)
        property color c3: band.pairColor(3)
        property color c4: band.pairColor(4)
        property color c5: band.pairColor(5)
        property color c6: band.pairColor(6)
        property color c7: band.pairColor(7)
        property real s0: band.pairPosition(0)
        property real s1: band.pairPosition(1)
        property real s2: band.pairPosition(2)
        property real s3: band.pairPosition(3)
        property real s4: band.pairPosition(4)
        property real s5: band.pairPosition(5)
        property real s6: band.pairPosition(6)
        property real s7: band.pairPosition(7)

        fragmentShader: "qrc:/vesko/design/shaders/shimmer.frag.qsb"
    }

    // The sweep steps with the shared ambient clock, which stops while the shimmer is hidden or its
    // window is off screen; all shimmers on screen then move in one frame.
    AmbientClock {
        id: clock
        running: !Theme.reduceMotion
    }
}
