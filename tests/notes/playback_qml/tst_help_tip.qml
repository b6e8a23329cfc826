import QtQuick
import QtTest
import Vesko.Design
import Vesko.Notes

Item {
    id: root
    width: 300
    height: 160

    Component {
        id: hostComponent
        HoverButton {
            id: host
            property alias tipText: tip.text
            x: 40
            y: 40
            width: 30
            height: 30

            HelpTip {
                id: tip
                objectName: "tip"
                hovered: host.hovered
            }
        }
    }

    TestCase {
        name: "HelpTip"
        when: windowShown

        function test_shows_after_a_rest_and_hides_on_leaving() {
            const host = createTemporaryObject(hostComponent, root, { tipText: "Play <b>(Space)</b>" });
            const bubble = findChild(host, "helpTip");
            verify(!bubble.visible);
            mouseMove(host, 15, 15);
            verify(!bubble.visible);
            tryVerify(() => bubble.visible, 2000);
            const text = findChild(host, "helpTipText");
            compare(text.text, "Play <b>(Space)</b>");
            compare(text.textFormat, Text.PlainText);
            // Under the control, centred on it.
            compare(bubble.y, host.height + 6);
            compare(bubble.x + bubble.width / 2, host.width / 2);
            compare(bubble.Accessible.ignored, true);
            mouseMove(root, 250, 150);
            verify(!bubble.visible);
        }

        function test_an_empty_text_never_shows() {
            const host = createTemporaryObject(hostComponent, root, { tipText: "" });
            mouseMove(host, 15, 15);
            wait(1000);
            verify(!findChild(host, "helpTip").visible);
        }

        // The tip lies over the control without taking its clicks.
        function test_clicks_reach_the_control() {
            let clicks = 0;
            const host = createTemporaryObject(hostComponent, root, { tipText: "Tip" });
            host.clicked.connect(() => { clicks += 1; });
            mouseClick(host, 15, 15);
            compare(clicks, 1);
        }
    }
}
