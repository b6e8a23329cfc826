import QtQuick
import QtTest
import Vesko.Design
import Vesko.Templates
import Vesko.TemplatesTest

// The gallery over a real store and a loopback service: its states (each written as a picture
// under the build tree), the rail, the search, the cards, the detail and its apply, and closing.
Item {
    id: root
    width: 1240
    height: 820

    Component {
        id: fixtureComponent
        GalleryFixture {}
    }
    Component {
        id: modalComponent
        TemplateGalleryModal {
            width: root.width
            height: root.height
        }
    }

    TestCase {
        name: "TemplateGalleryModal"
        when: windowShown

        function make(active, setUp) {
            const fixture = createTemporaryObject(fixtureComponent, root)
            if (setUp)
                setUp(fixture)
            const modal = createTemporaryObject(modalComponent, root, { model: fixture.newGallery(active) })
            waitForRendering(modal)
            return { fixture: fixture, modal: modal, model: modal.model }
        }

        function shoot(made, name) {
            wait(Theme.motion(300))
            waitForRendering(made.modal)
            grabImage(made.modal).save(made.fixture.screenshotDir + "/gallery-" + name + ".png")
        }

        function card(made, id) {
            return findChild(made.modal, "card_" + id)
        }

        function test_states_data() {
            return [
                { tag: "loading", picture: "loading", catalogue: "stall", active: "sales-call",
                  stallDetail: "sales-call",
                  state: TemplateGalleryModel.CatalogueLoading, phase: TemplateGalleryModel.Loading },
                { tag: "results", picture: "results", catalogue: "answer", active: "",
                  state: TemplateGalleryModel.Matches, phase: TemplateGalleryModel.Empty },
                { tag: "detail", picture: "detail", catalogue: "answer", active: "sales-call",
                  state: TemplateGalleryModel.Matches, phase: TemplateGalleryModel.Detail },
                { tag: "failed", picture: "failed", catalogue: "fail", active: "standup",
                  failDetail: "standup", state: TemplateGalleryModel.CatalogueFailed,
                  phase: TemplateGalleryModel.Failed }
            ]
        }

        function test_states(data) {
            const made = make(data.active, fixture => {
                fixture.setCatalogue(data.catalogue)
                if (data.failDetail)
                    fixture.failDetail(data.failDetail)
                if (data.stallDetail)
                    fixture.stallDetail(data.stallDetail)
            })
            tryCompare(made.model, "resultsState", data.state)
            tryCompare(made.model, "detailPhase", data.phase)
            if (data.state === TemplateGalleryModel.CatalogueLoading)
                tryVerify(() => findChild(made.modal, "loadingCards") !== null)
            if (data.state === TemplateGalleryModel.CatalogueFailed) {
                const failed = findChild(made.modal, "loadFailedState")
                verify(failed !== null)
                compare(findChild(failed, "emptyStateText").text, "Could not load templates. Please try again.")
                compare(findChild(made.modal, "resultsCount").visible, false)
            }
            if (data.phase === TemplateGalleryModel.Failed)
                compare(findChild(made.modal, "placeholderText").text, "Could not load this template.")
            shoot(made, data.picture)
        }

        function test_cardsShowServiceTextAsTyped() {
            const made = make("sales-call")
            tryVerify(() => card(made, "discovery") !== null)
            const name = findChild(card(made, "discovery"), "cardName")
            compare(name.textFormat, Text.PlainText)
            compare(name.text, "Discovery Call <b>with markup</b>")
            // All industries: each card names its industry, the raw id where the catalogue has none.
            compare(findChild(card(made, "orphan"), "cardIndustry").text, "NO-SUCH-INDUSTRY")
            verify(findChild(card(made, "sales-call"), "cardInUse").visible)
            verify(!findChild(card(made, "standup"), "cardInUse").visible)
            compare(findChild(card(made, "discovery"), "cardDescription").lineCount, 3)
            // The industry with a thousand and more templates counts without a separator.
            compare(findChild(findChild(made.modal, "rail_sales"), "railCount").text, "1200")
            // The counts and the outline's numbers stand in digits of one width.
            verify(findChild(findChild(made.modal, "rail_sales"), "railCount") instanceof TabularDigitsText)
            verify(findChild(made.modal, "resultsCount") instanceof TabularDigitsText)
            tryVerify(() => findChild(made.modal, "outlineNumber") !== null)
            verify(findChild(made.modal, "outlineNumber") instanceof TabularDigitsText)
        }

        function test_railAndSearchNarrowTheResults() {
            const made = make("")
            tryCompare(made.model, "resultsState", TemplateGalleryModel.Matches)
            mouseClick(findChild(made.modal, "rail_empty"))
            compare(made.model.resultsHeading, "Empty")
            tryVerify(() => findChild(made.modal, "noMatchState") !== null)
            compare(findChild(made.modal, "resultsCount").text, "0 templates")
            // The test's events carry no position history: a second click this soon after the
            // first would arrive as a double click, which the rail's buttons ignore.
            wait(Qt.styleHints.mouseDoubleClickInterval + 50)
            mouseClick(findChild(made.modal, "rail_all"))
            tryCompare(made.model, "isAllIndustries", true)

            const search = findChild(made.modal, "gallerySearch")
            tryVerify(() => search.isFocused, 1000, "the search field takes the keyboard")
            const clear = findChild(search, "clearSearch")
            verify(!clear.visible)
            keyClick(Qt.Key_S)
            verify(clear.visible)
            keyClick(Qt.Key_A)
            keyClick(Qt.Key_L)
            compare(made.model.query, "sal")
            compare(made.model.resultsHeading, "Results for “sal”")
            tryVerify(() => card(made, "sales-call") !== null && card(made, "standup") === null)
            mouseClick(clear)
            compare(made.model.query, "")
            verify(search.isFocused)
        }

        function test_aCardShowsItsDetailAndApplies() {
            const made = make("")
            tryVerify(() => card(made, "sales-call") !== null)
            compare(findChild(made.modal, "placeholderText").text, "Pick a template to see exactly what it will produce.")
            mouseClick(card(made, "sales-call"))
            verify(card(made, "sales-call").isSelected)
            tryCompare(made.model, "detailPhase", TemplateGalleryModel.Detail)
            const panel = findChild(made.modal, "detailPanel")
            compare(findChild(panel, "detailIndustry").text, "SALES")
            compare(findChild(panel, "applyLabel").text, "Use this template")
            verify(!findChild(panel, "inUseNote").visible)
            const outline = findChild(panel, "outlineList")
            tryVerify(() => findChild(outline, "outlineHeading") !== null)
            mouseClick(findChild(panel, "applyButton"))
            tryCompare(made.model, "applying", false)
            compare(made.fixture.lastApplied(), "sales-call")
        }

        function test_closesByItsButtonAndBeside() {
            const made = make("")
            mouseClick(findChild(made.modal, "galleryClose"))
            compare(made.fixture.closeCount(), 1)
            mouseClick(made.modal, 6, 6)
            compare(made.fixture.closeCount(), 2)
            // Escape is not the gallery's: the screen beneath routes it.
            keyClick(Qt.Key_Escape)
            compare(made.fixture.closeCount(), 2)
        }
    }
}
