import QtQuick
import QtTest
import ActTestFixture
import Vesko.Act

// The composer in the real thread view: what the keys and the send button put in the message
// the service receives.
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

    TestCase {
        name: "ActComposer"
        when: windowShown

        function makeView() {
            Fixture.reset([])
            const view = createTemporaryObject(viewComponent, stage, { thread: Fixture.newThread() })
            verify(view)
            const field = findChild(view.composer, "composerField")
            tryVerify(() => field.activeFocus)
            return view
        }
        function sentTexts() {
            return Fixture.received("POST", "/api/agent").map(body => body.messages[0].text)
        }

        function test_shiftReturnBreaksTheLineThatReturnSends() {
            makeView()
            keyClick(Qt.Key_A)
            keyClick(Qt.Key_Return, Qt.ShiftModifier)
            keyClick(Qt.Key_B)
            compare(Fixture.received("POST", "/api/agent").length, 0)
            keyClick(Qt.Key_Return)
            tryVerify(() => sentTexts().length === 1)
            compare(sentTexts(), ["a\nb"])
        }

        function test_shiftReturnReplacesTheSelection() {
            const view = makeView()
            const field = findChild(view.composer, "composerField")
            for (const key of [Qt.Key_A, Qt.Key_B, Qt.Key_C, Qt.Key_D])
                keyClick(key)
            field.select(1, 3)
            keyClick(Qt.Key_Return, Qt.ShiftModifier)
            keyClick(Qt.Key_X)
            keyClick(Qt.Key_Return)
            tryVerify(() => sentTexts().length === 1)
            compare(sentTexts(), ["a\nxd"])
        }

        function test_whitespaceAloneIsNeverSent() {
            const view = makeView()
            keyClick(Qt.Key_Space)
            keyClick(Qt.Key_Return, Qt.ShiftModifier)
            keyClick(Qt.Key_Return)
            mouseClick(findChild(view.composer, "sendButton"))
            wait(100)
            compare(Fixture.received("POST", "/api/agent").length, 0)
        }

        function test_theSendButtonSendsTheDraft() {
            const view = makeView()
            keyClick(Qt.Key_O)
            keyClick(Qt.Key_K)
            mouseClick(findChild(view.composer, "sendButton"))
            tryVerify(() => sentTexts().length === 1)
            compare(sentTexts(), ["ok"])
            compare(view.thread.composer.text, "")
        }

        // Words an input method is still composing are its own: Return commits them there and
        // sends nothing; once committed they go out with the rest.
        function test_composedWordsGoOutOnlyOnceCommitted() {
            const view = makeView()
            const field = findChild(view.composer, "composerField")
            keyClick(Qt.Key_K)
            Fixture.compose(field, "にほ")
            keyClick(Qt.Key_Return)
            wait(100)
            compare(Fixture.received("POST", "/api/agent").length, 0)
            Fixture.commit(field, "日本")
            compare(field.preeditText, "")
            keyClick(Qt.Key_Return)
            tryVerify(() => sentTexts().length === 1)
            compare(sentTexts(), ["k日本"])
        }
    
        // The add button's menu is built where the button is; its Upload opens the file dialog.
        // A photo being attached shows its own preview in the tray once it is prepared, cut to
        // the square: a picture red on the left and blue on the right, wider than high, keeps
        // both halves.
        function test_aPhotoBeingAttachedShowsItsPreview() {
            const view = makeView()
            const path = Fixture.writePhoto("tray.jpg", 900, 300)
            verify(path !== "")
            view.thread.composer.addFileUrls(["file://" + path], false)
            let preview = null
            tryVerify(() => (preview = findChild(view.composer, "draftThumbnail")) !== null
                      && preview.hasImage, 5000)
            // Once the tray has faded in.
            tryCompare(findChild(findChild(view.composer, "traySlot"), "fadeSlotContent"), "opacity", 1)
            waitForRendering(preview)
            // The window's picture: a grab of a nested item would cut the wrong place.
            const shot = grabImage(stage)
            const at = preview.mapToItem(stage, 0, 0)
            const y = Math.round(at.y + preview.height / 2)
            const left = shot.pixel(Math.round(at.x + preview.width * 0.3), y)
            const right = shot.pixel(Math.round(at.x + preview.width * 0.7), y)
            // Under the veil of its state: the colours darker, still apart.
            verify(left.r > 0.5 && left.b < 0.1 && left.g < 0.1, "red on the left " + left)
            verify(right.b > 0.5 && right.r < 0.1 && right.g < 0.1, "blue on the right " + right)
        }

        // A photo the service would not take says why beside its tile, uncut by the tray even
        // where the help is wider than the tray's room.
        function test_aFailedPhotoSaysWhyInTheTray() {
            const view = makeView()
            view.anchors.fill = undefined
            view.width = 300
            view.height = stage.height
            const path = Fixture.writePhoto("refused.jpg", 300, 300)
            view.thread.composer.addFileUrls(["file://" + path], false)
            let tile = null
            tryVerify(() => (tile = findChild(view.composer, "draftTile")) !== null && tile.failed,
                      5000)
            // The pointer is placed once the tray has opened: the room growing around the tile
            // moves it, and a pointer left where the tile was no longer hovers it.
            const slot = findChild(view.composer, "traySlot")
            tryVerify(() => slot.height === slot.contentHeight && !slot.clip
                      && findChild(slot, "fadeSlotContent").opacity === 1, 15000,
                      "the tray finished opening")
            waitForRendering(tile)
            mouseMove(tile, 20, 40)
            let help = null
            for (let i = 0; i < tile.children.length && !help; ++i) {
                const item = tile.children[i].item
                if (item)
                    help = findChild(item, "sideTooltip")
            }
            verify(help)
            tryCompare(help, "opacity", 1)
            compare(findChild(help, "tooltipTitle").text, tile.failure + ". Click to try again.")
            const tray = findChild(view.composer, "draftTray")
            const end = help.mapToItem(tray, help.width, help.height)
            verify(end.x > tray.width, "the help reaches past the tray")
            for (let up = help.parent; up && up !== view; up = up.parent)
                verify(!up.clip, "not cut off by " + up)
        }

        function test_theAddButtonOffersUploading() {
            const view = makeView()
            mouseClick(findChild(view.composer, "addButton"))
            tryVerify(() => view.thread.composer.isAddMenuOpen)
            let upload = null
            tryVerify(() => (upload = findChild(view, "uploadFiles")) !== null && upload.visible)
            const at = upload.mapToItem(null, 0, 0)
            verify(at.y + upload.height <= view.composer.mapToItem(null, 0, 0).y, "above the composer")
            mouseClick(upload)
            tryVerify(() => !view.thread.composer.isAddMenuOpen)
        }
    }
}
