import QtQuick
import QtTest
import ActTestFixture
import Vesko.Act

// A bubble shows the service's or the user's text as it is: markup is neither rendered nor
// followed, so nothing is fetched and a click opens nothing.
Item {
    id: stage
    width: 700
    height: 400

    Component {
        id: bubbleComponent
        ActMessageBubble {
            maxWidth: 600
            width: implicitWidth
            height: implicitHeight
        }
    }

    TestCase {
        name: "ActMessageBubble"
        when: windowShown

        function test_markupIsTextAndNeverFetchedOrFollowed_data() {
            return [
                { tag: "remote image", markup: "<img src=\"%1/tracker.png\" width=300 height=80>" },
                { tag: "link", markup: "<a href=\"%1/tracker.png\">Open the agenda in your browser</a>" },
                { tag: "styled", markup: "<div style=\"background-image: url(%1/tracker.png)\">Hi</div>" },
                { tag: "script link", markup: "<a href=\"javascript:fetch('%1/tracker.png')\">Click me</a>" },
            ]
        }
        function test_markupIsTextAndNeverFetchedOrFollowed(data) {
            Fixture.reset([])
            const text = data.markup.replace("%1", Fixture.baseUrl())
            const bubble = createTemporaryObject(bubbleComponent, stage, { text: text, x: 10, y: 10 })
            verify(bubble)
            waitForRendering(bubble)
            const label = findChild(bubble, "bubbleText")
            compare(label.textFormat, TextEdit.PlainText)
            // Every character of the markup is on screen.
            compare(label.length, text.length)
            for (let x = 20; x < bubble.width - 10; x += 40)
                mouseClick(bubble, x, bubble.height / 2)
            wait(200)
            compare(Fixture.received("GET", "/tracker.png").length, 0)
            compare(Fixture.opened(), [])
            compare(bubble.Accessible.name, text)
        }
    }
}
