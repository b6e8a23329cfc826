import QtQuick
import QtTest
import Vesko.Ask.Widgets
import Vesko.Design

// A thinking dot takes its colours from the kit in either appearance: slate at rest, the accent
// at its peak, and the straight mix of the two on the way.
Item {
    id: root
    width: 100
    height: 100

    Component {
        id: dotComponent
        ThinkingDot {}
    }

    TestCase {
        name: "ThinkingDot"
        when: windowShown

        function cleanup() {
            Theme.preference = "auto"
        }

        function test_coloursComeFromTheKit_data() {
            return [
                { tag: "light", preference: "light" },
                { tag: "dark", preference: "dark" }
            ]
        }

        function test_coloursComeFromTheKit(data) {
            Theme.preference = data.preference
            const dot = createTemporaryObject(dotComponent, root, { index: 0, time: 0 })
            compare(dot.swell, 0)
            verify(Qt.colorEqual(dot.color, Theme.slate400), "at rest: " + dot.color)

            dot.time = 0.7
            compare(dot.swell, 1)
            verify(Qt.colorEqual(dot.color, Theme.accent), "at the peak: " + dot.color)

            for (let t = 0.3; t < 0.7; t += 0.01) {
                dot.time = t
                if (dot.swell >= 0.5)
                    break
            }
            const s = dot.swell
            fuzzyCompare(dot.color.r, Theme.slate400.r + (Theme.accent.r - Theme.slate400.r) * s, 0.01)
            fuzzyCompare(dot.color.g, Theme.slate400.g + (Theme.accent.g - Theme.slate400.g) * s, 0.01)
            fuzzyCompare(dot.color.b, Theme.slate400.b + (Theme.accent.b - Theme.slate400.b) * s, 0.01)
            compare(dot.color.a, 1)
        }
    }
}
