import QtQuick
import QtTest
import Vesko.Design
import Vesko.Templates

// A template card under the pointer and selected: the selected look wins (no lift, no hover
// shadow, the accent stroke and glow), a hovered card lifts on its shadow, and each look eases in
// rather than jumping, then rests.
Item {
    id: stage
    width: 400
    height: 300

    Component {
        id: cardComponent
        GalleryTemplateCard {
            x: 40
            y: 40
            width: 240
            templateName: "Sales Call"
            description: "Notes from a discovery call with next steps."
            isInUse: false
        }
    }

    TestCase {
        name: "GalleryTemplateCard"
        when: windowShown

        function make(selected) {
            mouseMove(stage, stage.width - 1, stage.height - 1)
            const card = createTemporaryObject(cardComponent, stage, { isSelected: selected })
            waitForRendering(card)
            return card
        }

        // How strongly each of the card's two shadow layers is drawn: the accent glow first. A
        // card that shows neither makes no shadow at all.
        function shadowAlphas(card) {
            const shadow = findChild(card, "cardShadow").item
            if (!shadow)
                return [0, 0]
            return [shadow.layers[0].color.a, shadow.layers[1].color.a]
        }

        function test_looks_data() {
            return [
                { tag: "neither", selected: false, hovered: false, lift: 0, glow: false,
                  hoverShadow: false, accentStroke: false },
                { tag: "hovered", selected: false, hovered: true, lift: -1, glow: false,
                  hoverShadow: true, accentStroke: false },
                { tag: "selected", selected: true, hovered: false, lift: 0, glow: true,
                  hoverShadow: false, accentStroke: true },
                { tag: "selected and hovered", selected: true, hovered: true, lift: 0, glow: true,
                  hoverShadow: false, accentStroke: true }
            ]
        }

        function test_looks(data) {
            const card = make(data.selected)
            if (data.hovered)
                mouseMove(card, card.width / 2, card.height / 2)
            tryCompare(card, "hovering", data.hovered ? 1 : 0)
            compare(card.lift, data.lift)
            const alphas = shadowAlphas(card)
            compare(alphas[0] > 0, data.glow)
            compare(alphas[1] > 0, data.hoverShadow)
            compare(findChild(card, "cardSelectedStroke").visible, data.accentStroke)
            compare(findChild(card, "cardStroke").visible, !data.accentStroke)
        }

        function test_looks_ease_in_data() {
            return [
                { tag: "hover", act: card => mouseMove(card, card.width / 2, card.height / 2),
                  settled: card => card.lift === -1 },
                { tag: "selection", act: card => { card.isSelected = true },
                  settled: card => card.selectedness === 1 }
            ]
        }

        function test_looks_ease_in(data) {
            const card = make(false)
            data.act(card)
            if (Theme.reduceMotion) {
                verify(data.settled(card), "under reduce motion the look changes at once")
                return
            }
            verify(!data.settled(card), "the look eases in, it does not jump")
            tryVerify(() => data.settled(card), 1000)
            // At rest the look stays where it came to.
            const lift = card.lift
            const alphas = shadowAlphas(card)
            wait(100)
            compare(card.lift, lift)
            compare(shadowAlphas(card), alphas)
        }
    }
}
