import QtQuick
import QtTest
import Vesko.Design
import Vesko.Sharing

// The share link card: a click into the link darkens the card's edge and deepens its shadow,
// easing in rather than jumping; when the field gives up the keyboard both ease back to rest.
Item {
    id: stage
    width: 560
    height: 200

    Component {
        id: cardComponent
        ShareLinkCard {
            x: 20
            y: 40
            width: 480
            url: "https://vesko.example/shared/notes/tok-123"
            isCopied: false
        }
    }

    FocusScope {
        id: elsewhere
        width: 10
        height: 10
    }

    TestCase {
        name: "ShareLinkCard"
        when: windowShown

        function make() {
            const card = createTemporaryObject(cardComponent, stage)
            waitForRendering(card)
            return card
        }

        function look(card) {
            const layer = findChild(card, "linkCardShadow").layers[0]
            return { edge: findChild(card, "linkCardFace").border.color.a, shadow: layer.color.a,
                     radius: layer.radius }
        }

        function test_focus_eases_the_card_in_and_out() {
            const card = make()
            const rest = look(card)

            mouseClick(findChild(card, "shareLinkField"))
            verify(card.isFieldFocused)
            if (!Theme.reduceMotion)
                verify(card.focusness < 1, "the focused look eases in, it does not jump")
            tryCompare(card, "focusness", 1, 1000)
            const focused = look(card)
            verify(focused.edge > rest.edge)
            verify(focused.shadow > rest.shadow)
            verify(focused.radius > rest.radius)

            elsewhere.forceActiveFocus()
            verify(!card.isFieldFocused)
            tryCompare(card, "focusness", 0, 1000)
            compare(look(card), rest)
        }
    }
}
