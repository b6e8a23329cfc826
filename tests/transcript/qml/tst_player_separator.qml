import QtQuick
import QtTest
import Vesko.Design
import Vesko.Transcript

Item {
    id: root
    width: 100
    height: 60

    Component {
        id: separatorComponent
        PlayerSeparator {
            x: 20
            y: 20
        }
    }

    TestCase {
        name: "PlayerSeparator"
        when: windowShown

        // A 1.5 × 12 rule with 1 pt on each side, left out of the accessibility tree.
        function test_a_thin_rule_hidden_from_assistive_technologies() {
            const separator = createTemporaryObject(separatorComponent, root);
            compare(separator.implicitWidth, 3.5);
            compare(separator.implicitHeight, 12);
            const rule = findChild(separator, "separatorRule");
            compare(rule.x, 1);
            compare(rule.width, 1.5);
            compare(rule.color, Theme.neutral200);
            compare(separator.Accessible.ignored, true);
        }
    }
}
