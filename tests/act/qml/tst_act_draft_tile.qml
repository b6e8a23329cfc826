import QtQuick
import QtTest
import Vesko.Act
import Vesko.Design

Item {
    id: stage
    width: 400
    height: 200

    Component {
        id: tileComponent
        ActDraftTile {
            x: 20
            y: 20
        }
    }

    TestCase {
        name: "ActDraftTile"
        when: windowShown

        function make(props) {
            const base = { draftId: "draft-1", kind: "file", name: "report.pdf", size: 2400000,
                           state: "ready", failure: "", thumbnail: null }
            for (const key in props)
                base[key] = props[key]
            return createTemporaryObject(tileComponent, stage, base)
        }

        function test_aClickRetriesOnlyAFailedDraft_data() {
            return [
                { tag: "preparing", state: "preparing", retries: 0 },
                { tag: "uploading", state: "uploading", retries: 0 },
                { tag: "ready", state: "ready", retries: 0 },
                { tag: "failed", state: "failed", retries: 1 },
            ]
        }
        function test_aClickRetriesOnlyAFailedDraft(data) {
            const tile = make({ state: data.state, failure: "Couldn’t read this file" })
            const retry = createTemporaryObject(spyComponent, stage, { target: tile, signalName: "retry" })
            const removal = createTemporaryObject(spyComponent, stage, { target: tile, signalName: "remove" })
            mouseClick(tile, 30, 40)
            compare(retry.count, data.retries)
            // The remove button never runs the tile's own action, in any state.
            mouseClick(findChild(tile, "removeDraft"))
            compare(retry.count, data.retries)
            compare(removal.count, 1)
            compare(removal.signalArguments[0][0], "draft-1")
        }

        function test_whatTheTileSays_data() {
            return [
                { tag: "busy photo", kind: "image", state: "uploading", failure: "",
                  name: "Photo report.pdf, uploading", status: "Uploading…" },
                { tag: "failed file", kind: "file", state: "failed", failure: "Couldn’t read this file",
                  name: "File report.pdf, Couldn’t read this file. Click to try again.",
                  status: "Couldn’t read this file · Retry" },
                { tag: "ready file", kind: "file", state: "ready", failure: "",
                  name: "File report.pdf", status: "2.4 MB" },
            ]
        }
        function test_whatTheTileSays(data) {
            const tile = make({ kind: data.kind, state: data.state, failure: data.failure })
            compare(tile.Accessible.name, data.name)
            if (data.kind === "file")
                compare(findChild(tile, "status").text, data.status)
        }

        // The hover help of a control itself (its own loader), not of a button inside it.
        function helpOf(control) {
            for (let i = 0; i < control.children.length; ++i) {
                const child = control.children[i]
                if (child.item !== undefined && child.item !== null && findChild(child.item, "sideTooltip"))
                    return findChild(child.item, "sideTooltip")
            }
            return null
        }

        // A failed photo has no status line: held under the pointer, it says why and what a click
        // does.
        function test_theHoverHelpSaysWhy_data() {
            return [
                { tag: "failed photo", kind: "image", state: "failed",
                  help: "Couldn’t upload this photo. Click to try again." },
                { tag: "failed file", kind: "file", state: "failed",
                  help: "Couldn’t upload this photo. Click to try again." },
                { tag: "busy photo", kind: "image", state: "uploading", help: "report.pdf" },
                { tag: "ready file", kind: "file", state: "ready", help: "report.pdf" },
            ]
        }
        function test_theHoverHelpSaysWhy(data) {
            const tile = make({ kind: data.kind, state: data.state,
                                failure: "Couldn’t upload this photo" })
            mouseMove(tile, 20, 40)
            const help = helpOf(tile)
            verify(help)
            tryCompare(help, "opacity", 1)
            compare(findChild(help, "tooltipTitle").text, data.help)
            compare(findChild(help, "tooltipTitle").textFormat, Text.PlainText)
            verify(help.x >= tile.width, "beside the tile")
        }

        // A busy or failed photo lies under a dark veil, so that its white sign reads on any
        // picture; in the dark appearance as well.
        function test_aWaitingPhotoIsVeiledDarkInBothAppearances_data() {
            return [
                { tag: "busy, light", preference: "light", state: "uploading" },
                { tag: "busy, dark", preference: "dark", state: "uploading" },
                { tag: "failed, dark", preference: "dark", state: "failed" },
            ]
        }
        function test_aWaitingPhotoIsVeiledDarkInBothAppearances(data) {
            const before = Theme.preference
            Theme.preference = data.preference
            try {
                compare(Theme.dark, data.preference === "dark")
                const tile = make({ kind: "image", state: data.state, failure: "Couldn’t upload" })
                const veil = findChild(tile, "tileVeil")
                verify(veil.visible)
                compare([veil.color.r, veil.color.g, veil.color.b], [0, 0, 0])
                verify(veil.color.a > 0.2, veil.color.a)
            } finally {
                Theme.preference = before
            }
        }

        function test_namesAreNeverMarkup() {
            const tile = make({ name: "<b>x</b>.pdf" })
            compare(findChild(tile, "status").textFormat, Text.PlainText)
        }
    }

    Component {
        id: spyComponent
        SignalSpy {}
    }
}
