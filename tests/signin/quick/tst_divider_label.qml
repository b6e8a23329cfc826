import QtQuick
import QtTest
import Vesko.Design
import Vesko.SignIn

Item {
    id: window
    width: 500
    height: 100

    Component {
        id: dividerComponent
        DividerLabel {
            width: 376
        }
    }

    TestCase {
        name: "DividerLabel"
        when: windowShown

        function test_theRulesShareTheWidth_data() {
            return [
                { tag: "short", text: "OR" },
                { tag: "longer", text: "OR SIGN IN WITH" }
            ]
        }

        function test_theRulesShareTheWidth(data) {
            const divider = createTemporaryObject(dividerComponent, window, { text: data.text })
            compare(divider.Accessible.ignored, true)
            const rules = []
            for (let i = 0; i < divider.children.length; ++i) {
                if (divider.children[i].height === 1)
                    rules.push(divider.children[i])
            }
            compare(rules.length, 2)
            fuzzyCompare(rules[0].width, rules[1].width, 1)
        }
    }
}
