import QtQuick
import QtTest
import Vesko.App
import Vesko.Design

Item {
    id: root
    width: 300
    height: 100

    Component {
        id: buttonComponent
        StripTabButton {
            tab: "ask"
            stripIconName: "messageSquare"
            stripRoundCaps: false
            stripLabel: "Ask Vesko AI"
            tooltipTitle: "Ask Vesko"
            tooltipBadge: "AI"
            tooltipDescription: "Chat with AI about your notes"
        }
    }

    TestCase {
        name: "StripTabButton"
        when: windowShown

        function test_rolesMakeTheButton_data() {
            return [
                { tag: "on screen", active: true },
                { tag: "elsewhere", active: false }
            ]
        }

        function test_rolesMakeTheButton(data) {
            const button = createTemporaryObject(buttonComponent, root, { active: data.active })
            compare(button.iconName, "messageSquare")
            compare(button.roundCaps, false)
            compare(button.Accessible.name, "Ask Vesko AI")
            compare(button.Accessible.selected, data.active)
        }

        function test_theTooltipRaisesTheButtonWhileHovered() {
            const button = createTemporaryObject(buttonComponent, root, { active: false })
            compare(button.z, 0)
            mouseMove(button, 10, 10)
            tryCompare(button, "z", 100)
            const bubble = findChild(button, "sideTooltip")
            tryCompare(bubble, "opacity", 1)
            compare(findChild(bubble, "tooltipTitle").text, "Ask Vesko")
            mouseMove(root, 290, 90)
            tryCompare(button, "z", 0)
        }
    }
}
