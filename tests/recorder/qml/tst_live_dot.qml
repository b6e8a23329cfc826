import QtQuick
import QtTest
import Vesko.Design
import Vesko.Recorder

Item {
    id: root
    width: 100
    height: 100

    Component {
        id: dotComponent
        LiveDot {}
    }

    TestCase {
        name: "LiveDot"
        when: windowShown

        function test_halo_follows_the_clock_phase_data() {
            return [
                { tag: "start of a period", phase: 0, diameter: 10, opacity: 0.5 },
                { tag: "middle", phase: 0.5, diameter: 18, opacity: 0.25 },
                { tag: "near the end", phase: 0.99, diameter: 25.84, opacity: 0.005 }
            ]
        }

        function test_halo_follows_the_clock_phase(data) {
            const dot = createTemporaryObject(dotComponent, root)
            dot.halo = { phase: data.phase, diameter: 10 + 16 * data.phase, opacity: (1 - data.phase) * 0.5 }
            const halo = findChild(dot, "halo")
            fuzzyCompare(halo.width, data.diameter, 0.001)
            fuzzyCompare(halo.opacity, Theme.reduceMotion ? 0 : data.opacity, 0.001)
            compare(findChild(dot, "dot").width, 10)
            compare(dot.implicitWidth, 18)
        }

        function test_two_dots_pulse_in_step() {
            const at = new Date(2026, 2, 4, 15, 0, 0, 400)
            const a = RecorderRules.liveDotHalo(at, false)
            const b = RecorderRules.liveDotHalo(at, false)
            compare(a.phase, b.phase)
            compare(RecorderRules.liveDotHalo(at, true).opacity, 0)
        }

        function test_moves_while_shown() {
            const dot = createTemporaryObject(dotComponent, root)
            if (Theme.reduceMotion)
                skip("reduce motion is on: the dot stands still")
            const first = dot.halo.phase
            tryVerify(function() { return dot.halo.phase !== first }, 1000)
        }
    }
}
