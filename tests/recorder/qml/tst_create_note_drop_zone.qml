import QtQuick
import QtTest
import Vesko.Design
import Vesko.Recorder
import Vesko.RecorderTest

Item {
    id: root
    width: 500
    height: 400

    Component {
        id: fixtureComponent
        CreateNoteFixture {}
    }
    Component {
        id: zoneComponent
        CreateNoteDropZone { width: 436 }
    }
    Component {
        id: dragComponent
        Rectangle {
            width: 20
            height: 20
            Drag.dragType: Drag.Internal
            Drag.hotSpot.x: 10
            Drag.hotSpot.y: 10
        }
    }

    TestCase {
        name: "CreateNoteDropZone"
        when: windowShown

        function make() {
            const fixture = createTemporaryObject(fixtureComponent, root)
            const zone = createTemporaryObject(zoneComponent, root, { model: fixture.model, y: 20 })
            return { fixture: fixture, zone: zone }
        }

        function test_namesAndTexts() {
            const made = make()
            compare(made.zone.Accessible.role, Accessible.Button)
            compare(made.zone.Accessible.name, "Upload audio file")
            compare(made.zone.Accessible.description, "MP3, WAV or WEBM, up to 25 MB")
            compare(findChild(made.zone, "clickToUpload").text, "Click to upload")
            compare(findChild(made.zone, "formats").text, "MP3, WAV, WEBM (max 25MB)")
        }

        function test_opensThePanel_data() {
            return [{ tag: "click", how: "click" }, { tag: "Space", how: "space" }, { tag: "Return", how: "return" }]
        }

        function test_opensThePanel(data) {
            const made = make()
            if (data.how === "click") {
                mouseClick(made.zone)
            } else {
                made.zone.forceActiveFocus()
                keyClick(data.how === "space" ? Qt.Key_Space : Qt.Key_Return)
            }
            compare(made.fixture.pickCount, 1)
        }

        function test_looks_data() {
            return [
                { tag: "idle", hover: false, fill: "neutral50", border: "gray300" },
                { tag: "hovered", hover: true, fill: "blueSurface", border: "blueStatic" }
            ]
        }

        function test_looks(data) {
            const made = make()
            if (data.hover)
                mouseMove(made.zone, 40, 40)
            else
                mouseMove(root, 2, 2)
            tryCompare(findChild(made.zone, "dropZoneFill"), "color", Theme.token(data.fill))
            compare(findChild(made.zone, "dropZoneBorder").strokeColour, Theme.token(data.border))
        }

        // A drag with no file in it (plain text) is refused: the zone does not light up.
        function test_aDragWithoutFilesIsRefused() {
            const made = make()
            mouseMove(root, 2, 2)
            const drag = createTemporaryObject(dragComponent, root, { x: 0, y: 0 })
            drag.Drag.keys = ["text/plain"]
            drag.Drag.active = true
            drag.x = 200
            drag.y = 100
            wait(50)
            verify(!made.zone.isDropTargeted)
            drag.Drag.drop()
            drag.Drag.active = false
            compare(made.fixture.uploadCount(), 0)
        }
    }
}
