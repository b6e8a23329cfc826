import QtQuick
import QtTest
import ActTestFixture
import Vesko.Act

// Attachments in messages: photos come from the service once and are drawn only when they are
// raster images; a file opens from a private copy of the service's bytes.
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

    TestCase {
        name: "ActAttachments"
        when: windowShown

        function findAll(item, name, value, found) {
            found = found || []
            if (item[name] === value)
                found.push(item)
            for (let i = 0; i < item.children.length; ++i)
                findAll(item.children[i], name, value, found)
            return found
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
        function makeView(rows) {
            const view = createTemporaryObject(viewComponent, stage, { thread: Fixture.newThread() })
            verify(view)
            tryVerify(() => view.thread.loaded && view.thread.messages.count === rows.length)
            return view
        }

        function test_photosAreFetchedOnceAndDrawnOnlyWhenRaster_data() {
            return [
                { tag: "png", id: "att-png", serve: "png", status: "loaded" },
                // A vector image could fetch or script; it is never drawn.
                { tag: "svg", id: "att-svg", serve: "svg", status: "failed" },
                { tag: "gone from the service", id: "att-gone", serve: "", status: "failed" },
            ]
        }
        function test_photosAreFetchedOnceAndDrawnOnlyWhenRaster(data) {
            const attachment = { id: data.id, kind: "image", name: "board", mime: "image/png",
                                 size: 900, width: 300, height: 200 }
            const rows = [row("m-1", "user", 1, 0, "", { attachments: [attachment] })]
            Fixture.reset(rows)
            const path = "/api/agent/attachments/" + data.id
            if (data.serve === "png")
                Fixture.servePhoto(path, 300, 200)
            else if (data.serve === "svg")
                Fixture.serveText(path, "<svg xmlns='http://www.w3.org/2000/svg' width='300' "
                                  + "height='200'><image href='" + Fixture.baseUrl()
                                  + "/tracker.png'/></svg>", "image/svg+xml")
            let view = makeView(rows)
            let photo = null
            tryVerify(() => (photo = findAll(view.list.contentItem, "objectName", "photo")[0] || null) !== null)
            tryCompare(photo, "status", data.status, 5000)
            compare(Fixture.received("GET", path).length, 1)
            compare(Fixture.received("GET", "/tracker.png").length, 0)
            if (data.status !== "loaded")
                return
            // Decoded at the tile's size, below the file's 300 × 200.
            verify(photo.imageSize.width > 0 && photo.imageSize.width < 300, String(photo.imageSize))
            compare(photo.imageSize.width, Math.round(photo.width))

            // Shown again (the thread left and came back): drawn from the cache at once.
            view.destroy()
            wait(0)
            view = makeView(rows)
            tryVerify(() => (photo = findAll(view.list.contentItem, "objectName", "photo")[0] || null) !== null)
            tryCompare(photo, "status", "loaded")
            compare(Fixture.received("GET", path).length, 1)
        }

        function test_aFileOpensFromAPrivateCopyOfTheServicesBytes() {
            const rows = [row("m-1", "user", 1, 0, "The notes", {
                attachments: [{ id: "att-7", kind: "file", name: "notes.txt", mime: "text/plain",
                                size: 12 }]
            })]
            Fixture.reset(rows)
            Fixture.serveText("/api/agent/attachments/att-7", "hello, notes", "text/plain")
            const view = makeView(rows)
            let card = null
            tryVerify(() => (card = findFirst(view.list.contentItem,
                                              item => item.cardWidth !== undefined
                                                      && item.attachment !== undefined)) !== null)
            // The kind and size the service reported, as the caption says them.
            compare(findAll(card, "objectName", "fileCaption")[0].text,
                    ActScreen.fileCardCaption("notes.txt", 12))
            verify(findAll(card, "objectName", "fileCaption")[0].text.startsWith("TXT"))
            mouseClick(card)
            tryVerify(() => Fixture.opened().length === 1, 5000)
            const copy = Fixture.openedCopy("att-7", "notes.txt")
            verify(copy.exists)
            compare(copy.text, "hello, notes")
            verify(copy.private)
            verify(Fixture.opened()[0].endsWith("/vesko-act-attachments/att-7/notes.txt"),
                   Fixture.opened()[0])
            compare(view.thread.toast, "")
        }
    }
}
