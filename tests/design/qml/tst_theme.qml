import QtQuick
import QtTest
import Vesko.Design

TestCase {
    id: testCase
    name: "Theme"

    QtObject {
        id: probe
        property color paper: Theme.paper
        property color hairline: Theme.borderTint(0x000000, 0.9)
        property color shadow: Theme.shadowTint(0x18181B, 0.25)
        property color pair: Theme.dynamicHexColor(0x123456, 0x654321, 1)
        property color named: Theme.token("accent")
        property color veil: Theme.veilTint(0.12)
    }

    function cleanup() {
        Theme.preference = "auto";
    }

    function test_bindingsFollowTheAppearance_data() {
        return [
            { tag: "light", preference: "light", paper: "#f7f6f2", hairline: Qt.rgba(0, 0, 0, 0.9),
              shadow: Qt.rgba(0x18 / 255, 0x18 / 255, 0x1b / 255, 0.25), pair: "#123456", named: "#2f6bff",
              veil: Qt.rgba(1, 1, 1, 0.12) },
            { tag: "dark", preference: "dark", paper: "#111110", hairline: Qt.rgba(1, 1, 1, 1),
              shadow: Qt.rgba(0, 0, 0, 0.55), pair: "#654321", named: "#4277ff",
              veil: Qt.rgba(0, 0, 0, 0.12) }
        ];
    }

    function test_bindingsFollowTheAppearance(data) {
        Theme.preference = data.preference;
        compare(Theme.dark, data.preference === "dark");
        for (const key of ["paper", "hairline", "shadow", "pair", "named", "veil"])
            verify(Qt.colorEqual(probe[key], data[key]), key + ": " + probe[key] + " vs " + data[key]);
    }

    function test_unknownPreferenceFollowsTheDesktop() {
        Theme.preference = "dark";
        Theme.preference = "Dark";
        compare(Theme.preference, "auto");
    }

    function test_fonts() {
        compare(Theme.variableFont("Inter-Regular", 13, 550, 14).family, "Inter 14pt");
        compare(Theme.variableFont("Inter-Regular", 13, 550).family, "Inter 14pt");
        compare(Theme.variableFont("Inter-Regular", 15, 600, 15.5).family, "Inter 16pt");
        compare(Theme.appFont("Satoshi-Medium", 13).weight, Font.Medium);
        compare(Theme.fontWeight(600), Font.DemiBold);
        compare(Theme.satoshiFaceName(Font.Light), "Satoshi-Regular");
    }

    function test_motionIsOnWithoutADesktopSaying() {
        compare(Theme.reduceMotion, false);
        compare(Theme.quickEaseDuration, 150);
        compare(Theme.motion(200), 200);
        compare(Theme.quickEaseCurve, [0.25, 0.1, 0.25, 1, 1, 1]);
    }

    // The sweep follows the shimmer curve (0.4, 0) (0.2, 1) and starts again every period.
    function test_shimmerPhase_data() {
        return [
            { tag: "start", seconds: 0, phase: 0 },
            { tag: "before the start", seconds: -3, phase: 0 },
            { tag: "a quarter", seconds: 0.45, phase: 0.2366 },
            { tag: "half", seconds: 0.9, phase: 0.7756 },
            { tag: "three quarters", seconds: 1.35, phase: 0.9594 },
            { tag: "next sweep, half", seconds: 2.7, phase: 0.7756 },
            { tag: "tenth sweep, a quarter", seconds: 16.65, phase: 0.2366 },
            { tag: "not a number", seconds: NaN, phase: 0 }
        ];
    }

    function test_shimmerPhase(data) {
        fuzzyCompare(Theme.shimmerPhase(data.seconds, 1.8), data.phase, 0.002);
    }

    // A loop along a curve of its own starts again from 0 every period; a list that is no curve
    // falls back to the shimmer curve.
    function test_loopPhase_data() {
        return [
            { tag: "start", seconds: 0, curve: Theme.easeInOutCurve, phase: 0 },
            { tag: "a quarter", seconds: 0.325, curve: Theme.easeInOutCurve, phase: 0.1292 },
            { tag: "half", seconds: 0.65, curve: Theme.easeInOutCurve, phase: 0.5 },
            { tag: "three quarters", seconds: 0.975, curve: Theme.easeInOutCurve, phase: 0.8708 },
            { tag: "next loop, a quarter", seconds: 1.625, curve: Theme.easeInOutCurve, phase: 0.1292 },
            { tag: "before the start", seconds: -1, curve: Theme.easeInOutCurve, phase: 0 },
            { tag: "no curve", seconds: 0.65, curve: [], phase: Theme.shimmerPhase(0.65, 1.3) }
        ];
    }

    function test_loopPhase(data) {
        fuzzyCompare(Theme.loopPhase(data.seconds, 1.3, data.curve), data.phase, 0.002);
    }
}
