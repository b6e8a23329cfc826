import QtQuick
import QtTest
import Vesko.Design
import Vesko.Recorder
import Vesko.RecorderTest

Item {
    id: root
    width: 500
    height: 300

    Component {
        id: fixtureComponent
        CreateNoteFixture {}
    }
    Component {
        id: sectionComponent
        CreateNoteTemplateSection { width: 436 }
    }

    TestCase {
        name: "CreateNoteTemplateSection"
        when: windowShown

        function make() {
            const fixture = createTemporaryObject(fixtureComponent, root)
            const section = createTemporaryObject(sectionComponent, root, { model: fixture.model })
            return { fixture: fixture, section: section }
        }

        function test_chipsFollowTheChoice_data() {
            return [
                { tag: "first opening", apply: null, count: 4, selected: "default-summary" },
                { tag: "a fixed template from the gallery", apply: ["meeting-minutes", "Meeting Minutes"], count: 4, selected: "meeting-minutes" },
                { tag: "another template from the gallery", apply: ["tpl-9", "Sales Call"], count: 5, selected: "tpl-9" }
            ]
        }

        function test_chipsFollowTheChoice(data) {
            const made = make()
            if (data.apply)
                made.fixture.model.applyGalleryChoice(data.apply[0], data.apply[1])
            const flow = findChild(made.section, "chipFlow")
            tryVerify(() => flow.rowCount > 0)
            const chip = findChild(flow, "chip_" + data.selected)
            verify(chip.selected)
            compare(made.fixture.model.chips.rowCount(), data.count)
            // Picking a fixed chip afterwards drops the gallery's one.
            mouseClick(findChild(flow, "chip_default-summary"))
            compare(made.fixture.model.templateId, "default-summary")
            compare(made.fixture.model.chips.rowCount(), 4)
        }

        function test_browseOpensTheGallery() {
            const made = make()
            const link = findChild(made.section, "browseTemplates")
            compare(link.Accessible.name, "Browse all templates")
            verify(link.enabled)
            mouseClick(link)
            verify(made.fixture.model.isGalleryOpen)
        }
    }
}
