import QtQuick
import QtTest
import ActTestFixture
import Vesko.Act

// Motion of the thread: a jump to a quoted message glides there, new rows come in and deleted
// ones go with their transition, the header shrinks and grows back smoothly; with reduced motion
// all of it happens at once. A reaction's badge, the reply bar, the draft tray and a bubble's menu
// come and go with a fade in both settings; with reduced motion nothing of them moves.
Item {
    id: stage
    width: 900
    height: 760

    Component {
        id: viewComponent
        ActThreadView {
            anchors.fill: parent
            store: Fixture.store
        }
    }

    function row(id, role, seq, minute, text, more) {
        const message = {
            id: id, conversationId: "act-u-1", seq: seq, role: role, text: text,
            createdAt: new Date(Date.UTC(2026, 2, 4, 15, minute)).toISOString()
        }
        for (const key in more || {})
            message[key] = more[key]
        return message
    }

    Component {
        id: bubbleComponent
        ActMessageBubble {
            x: 100
            y: 100
            text: "See you Friday"
            messageId: "m-1"
        }
    }

    BubbleRest {
        id: rest
        test: testCase
    }

    TestCase {
        id: testCase
        name: "ActThreadMotion"
        when: windowShown

        function makeView(rows, reduceMotion) {
            Fixture.reset(rows)
            const view = createTemporaryObject(viewComponent, stage, {
                thread: Fixture.newThread(), reduceMotion: reduceMotion })
            verify(view)
            tryVerify(() => view.thread.loaded && view.thread.scroll.isAtBottom)
            wait(100)
            return view
        }
        function findFirst(item, predicate) {
            if (predicate(item))
                return item
            for (let i = 0; i < item.children.length; ++i) {
                const hit = findFirst(item.children[i], predicate)
                if (hit)
                    return hit
            }
            return null
        }

        function test_aJumpToAQuoteGlidesThere_data() {
            return [
                { tag: "motion", reduceMotion: false },
                { tag: "reduced motion", reduceMotion: true },
            ]
        }
        function test_aJumpToAQuoteGlidesThere(data) {
            const rows = []
            for (let i = 1; i <= 40; ++i)
                rows.push(row("m-" + i, i % 2 ? "user" : "vesko", i, i, "Message number " + i))
            rows.push(row("m-41", "user", 41, 41, "About that", {
                replyTo: { id: "m-3", role: "user", text: "Message number 3" } }))
            const view = makeView(rows, data.reduceMotion)
            const start = view.list.contentY
            view.thread.jumpToQuote("m-3")
            // The quoted message is lit for a moment only: read it before the glide.
            compare(view.thread.scroll.highlightedId, "m-3")
            if (data.reduceMotion) {
                verify(view.list.contentY < start - 100, "moved at once")
            } else {
                // Still where it was; it glides over the next frames.
                compare(view.list.contentY, start)
                tryVerify(() => view.list.contentY < start - 100)
            }
            // It ends with the quoted message in the middle of the list.
            let target = null
            tryVerify(() => {
                target = findFirst(view.list.contentItem,
                                   item => item.messageId === "m-3" && item.bubbleParts !== undefined)
                if (!target)
                    return false
                const middle = target.mapToItem(view.list, 0, target.height / 2).y
                return Math.abs(middle - view.list.height / 2) < 40
            }, 3000)
        }

        // Every value a property takes from now on, as a list that grows while it changes.
        function record(item, property) {
            const seen = []
            item[property + "Changed"].connect(() => seen.push(item[property]))
            return seen
        }

        // A reaction's badge comes fading and springing up from half its size, and goes the same
        // way still wearing its emoji; with reduced motion it only fades, at its full size.
        function test_aReactionBadgeComesAndGoes_data() {
            return [
                { tag: "motion", reduceMotion: false },
                { tag: "reduced motion", reduceMotion: true },
            ]
        }
        function test_aReactionBadgeComesAndGoes(data) {
            const bubble = createTemporaryObject(bubbleComponent, stage,
                                                 { reduceMotion: data.reduceMotion })
            const badge = findChild(bubble, "reactionBadge")
            verify(!badge.visible)
            const scales = record(badge, "scale")
            bubble.reaction = "👍"
            verify(badge.opacity < 1, "on its way in")
            compare(badge.scale, data.reduceMotion ? 1 : 0.5)
            tryVerify(() => badge.scale === 1 && badge.opacity === 1)
            if (data.reduceMotion)
                compare(scales, [], "keeps its size")
            else if (scales.length >= 10)
                verify(scales.some(scale => scale > 1.01), "springs past its size")
            else
                // A starved machine draws too few frames to be sure of catching the spring (past
                // its size for about 0.15 s of its 0.35 s); judging from so few would be a guess.
                console.warn("too few frames to see the badge's spring:", JSON.stringify(scales))

            bubble.reaction = ""
            verify(badge.visible, "on its way out")
            compare(findChild(badge, "reactionEmoji").text, "👍")
            compare(badge.Accessible.name, "Reaction 👍")
            tryVerify(() => !badge.visible)
            if (data.reduceMotion)
                compare(scales, [], "keeps its size")
        }

        // The reply bar above the composer comes fading from below its place, and goes the same
        // way still showing its quote; with reduced motion it only fades, where it stands.
        function test_theReplyBarComesAndGoes_data() {
            return [
                { tag: "motion", reduceMotion: false },
                { tag: "reduced motion", reduceMotion: true },
            ]
        }
        function test_theReplyBarComesAndGoes(data) {
            const view = makeView([row("m-1", "vesko", 1, 0, "Which day works?")], data.reduceMotion)
            const bar = findChild(view.composer, "replyBar")
            const shown = findChild(findChild(view.composer, "replySlot"), "fadeSlotContent")
            verify(!bar.visible)
            const boxTop = findChild(view.composer, "composerBox").mapToItem(null, 0, 0).y
            const shifts = record(shown.transform[0], "y")
            view.thread.reply("m-1")
            compare(shown.opacity, 0)
            compare(shown.transform[0].y, data.reduceMotion ? 0 : 6)
            tryVerify(() => shown.opacity === 1 && shown.transform[0].y === 0)
            // The bar takes its room above the box, which stays where it was.
            tryCompare(view.composer, "height", bar.height + 8 + findChild(view.composer, "composerBox").height)
            compare(findChild(view.composer, "composerBox").mapToItem(null, 0, 0).y, boxTop)
            const quote = findChild(bar, "replyLine").text
            verify(quote !== "")

            view.thread.composer.clearReply()
            verify(bar.visible, "on its way out")
            compare(findChild(bar, "replyLine").text, quote)
            tryVerify(() => !bar.visible)
            if (data.reduceMotion)
                compare(shifts, [], "never moves")
        }

        // The tray of attachments in the composer's box does the same.
        function test_theDraftTrayComesAndGoes_data() {
            return [
                { tag: "motion", reduceMotion: false },
                { tag: "reduced motion", reduceMotion: true },
            ]
        }
        function test_theDraftTrayComesAndGoes(data) {
            const view = makeView([row("m-1", "vesko", 1, 0, "Send me the photo")], data.reduceMotion)
            const tray = findChild(view.composer, "draftTray")
            const shown = findChild(findChild(view.composer, "traySlot"), "fadeSlotContent")
            verify(!tray.visible)
            const shifts = record(shown.transform[0], "y")
            view.thread.composer.addFileUrls(["file://" + Fixture.writePhoto("motion.jpg", 200, 200)], false)
            tryCompare(view.thread.composer.attachments, "count", 1)
            verify(shown.opacity < 1, "on its way in")
            tryVerify(() => shown.opacity === 1 && shown.transform[0].y === 0)
            const tile = findChild(tray, "draftTile")
            tryVerify(() => tile.failed || tile.state === "ready", 5000)

            view.thread.composer.removeAttachment(tile.draftId)
            verify(tray.visible, "on its way out")
            tryVerify(() => !tray.visible)
            if (data.reduceMotion)
                compare(shifts, [], "never moves")
        }

        function test_newRowsComeInWithTheirTransition_data() {
            return [
                { tag: "motion", reduceMotion: false, moves: true },
                { tag: "reduced motion", reduceMotion: true, moves: false },
            ]
        }
        function test_newRowsComeInWithTheirTransition(data) {
            const view = makeView([row("m-1", "vesko", 1, 0, "Hello")], data.reduceMotion)
            // Every opacity a row shows from the moment it joins the list.
            let faded = false
            const watched = []
            const watch = () => {
                const children = view.list.contentItem.children
                for (let i = 0; i < children.length; ++i) {
                    const child = children[i]
                    if (child.bubbleParts === undefined || watched.indexOf(child) >= 0)
                        continue
                    watched.push(child)
                    child.opacityChanged.connect(() => { if (child.opacity < 1) faded = true })
                }
            }
            watch()
            view.list.contentItem.childrenChanged.connect(watch)
            const field = findChild(view.composer, "composerField")
            tryVerify(() => field.activeFocus)
            keyClick(Qt.Key_H)
            keyClick(Qt.Key_Return)
            tryCompare(view.thread.messages, "count", 2)
            let added = null
            tryVerify(() => (added = findFirst(view.list.contentItem, item =>
                item.bubbleParts !== undefined && item.role === "user")) !== null)
            tryCompare(added, "opacity", 1)
            wait(300)
            view.list.contentItem.childrenChanged.disconnect(watch)
            compare(faded, data.moves)
        }

        // A deleted message's row goes fading and sinking 6 points; with reduced motion it
        // goes at once, where it stands.
        function test_aDeletedRowGoesWithItsTransition_data() {
            return [
                { tag: "motion", reduceMotion: false },
                { tag: "reduced motion", reduceMotion: true },
            ]
        }
        function test_aDeletedRowGoesWithItsTransition(data) {
            const view = makeView([row("m-1", "vesko", 1, 0, "Hello"),
                                   row("m-2", "user", 2, 1, "Please forget this")], data.reduceMotion)
            let leaving = null
            tryVerify(() => (leaving = findFirst(view.list.contentItem, item =>
                item.messageId === "m-2" && item.bubbleParts !== undefined)) !== null)
            tryCompare(leaving, "opacity", 1)
            const shifts = record(leaving, "enterShift")
            const opacities = record(leaving, "opacity")
            view.thread.deleteMessage("m-2")
            tryCompare(view.thread.messages, "count", 1)
            tryVerify(() => findFirst(view.list.contentItem, item =>
                item.messageId === "m-2" && item.bubbleParts !== undefined && item.visible
                && item.opacity > 0) === null)
            if (data.reduceMotion) {
                compare(shifts, [], "never moves")
                verify(opacities.every(value => value === 0 || value === 1),
                       JSON.stringify(opacities))
            } else {
                verify(shifts.some(shift => shift > 0 && shift < 6), JSON.stringify(shifts))
                verify(opacities.some(value => value > 0 && value < 1), JSON.stringify(opacities))
            }
        }

        // Scrolled back to the top, the shrunk header grows back: the mascot and its pill grow
        // and the pill comes down on one soft curve; with reduced motion they are there at once.
        function test_theHeaderGrowsBackWhenScrolledToTheTop_data() {
            return [
                { tag: "motion", reduceMotion: false },
                { tag: "reduced motion", reduceMotion: true },
            ]
        }
        function test_theHeaderGrowsBackWhenScrolledToTheTop(data) {
            const rows = []
            for (let i = 1; i <= 40; ++i)
                rows.push(row("m-" + i, i % 2 ? "user" : "vesko", i, i, "Message number " + i))
            const view = makeView(rows, data.reduceMotion)
            verify(view.headerCompact)
            const mascot = findChild(view, "headerMascot")
            const pill = findChild(view, "headerPill")
            tryVerify(() => mascot.scale === 0.7 && pill.scale === 0.94)
            const mascotScales = record(mascot, "scale")
            const pillScales = record(pill, "scale")
            const pillShifts = record(pill.transform[0], "y")
            // Away from the end first, as a reader scrolls, so that the list leaves them where they
            // go while the rows above are measured.
            view.list.contentY -= 200
            wait(50)
            // To the very top; the rows measured on the way move it, so it is asked again.
            tryVerify(() => {
                view.list.contentY = view.list.originY - view.list.topMargin
                return !view.headerCompact
            })
            tryVerify(() => mascot.scale === 1 && pill.scale === 1 && pill.transform[0].y === -14)
            if (data.reduceMotion) {
                compare(mascotScales, [1])
                compare(pillScales, [1])
                compare(pillShifts, [-14])
            } else {
                verify(mascotScales.length > 2, JSON.stringify(mascotScales))
                verify(pillScales.some(scale => scale > 0.94 && scale < 1), JSON.stringify(pillScales))
                verify(pillShifts.some(y => y < -14), JSON.stringify(pillShifts))
            }
        }

        // A bubble's menu fades in over the thread and fades out when it closes, in both
        // settings. While it fades out it still shows, yet every click reaches the thread under it.
        function test_theMenuFadesInAndOut_data() {
            return [
                { tag: "motion", reduceMotion: false },
                { tag: "reduced motion", reduceMotion: true },
            ]
        }
        function test_theMenuFadesInAndOut(data) {
            const view = makeView([row("m-1", "vesko", 1, 0, "Booked for Friday")], data.reduceMotion)
            let bubble = null
            tryVerify(() => (bubble = findFirst(view.list.contentItem, item =>
                item.objectName === "bubble" && item.text === "Booked for Friday")) !== null)
            rest.waitUntilStill(view, bubble)
            const layer = findChild(view, "menuLayer")
            const opacities = record(layer, "opacity")
            mouseClick(bubble, 20, bubble.height / 2, Qt.RightButton)
            tryVerify(() => view.menu !== null)
            tryCompare(layer, "opacity", 1)
            verify(opacities.some(value => value > 0 && value < 1), "came in fading")

            opacities.length = 0
            view.closeMenu()
            compare(view.menu, null)
            verify(layer.item !== null && layer.opacity > 0, "still showing while it goes")
            mouseClick(findChild(view.composer, "addButton"))
            verify(view.thread.composer.isAddMenuOpen, "the click went through")
            tryVerify(() => layer.item === null)
            verify(opacities.some(value => value > 0 && value < 1), "went fading")
            view.thread.composer.isAddMenuOpen = false
        }
    }
}
