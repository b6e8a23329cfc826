import QtQuick
import QtTest
import Vesko.App
import Vesko.Design

Item {
    id: root
    width: 800
    height: 600

    Component {
        id: panelComponent
        AboutPanel {}
    }
    Component {
        id: spyComponent
        SignalSpy {}
    }

    TestCase {
        name: "AboutPanel"
        when: windowShown

        function test_clicks_data() {
            return [
                { tag: "beside the card", onCard: false, closes: 1 },
                { tag: "on the card", onCard: true, closes: 0 }
            ]
        }

        function test_clicks(data) {
            const panel = createTemporaryObject(panelComponent, root)
            const spy = createTemporaryObject(spyComponent, root, { target: panel, signalName: "close" })
            const card = findChild(panel, "aboutCard")
            if (data.onCard)
                mouseClick(card, 20, 20)
            else
                mouseClick(panel, 10, 10)
            compare(spy.count, data.closes)
        }

        function test_namesTheBuild() {
            const panel = createTemporaryObject(panelComponent, root)
            const card = findChild(panel, "aboutCard")
            compare(card.Accessible.role, Accessible.Dialog)
            compare(card.Accessible.name, "About Vesko")
            verify(findChild(panel, "aboutVersion").text.startsWith("Version "))
        }
    }
}
