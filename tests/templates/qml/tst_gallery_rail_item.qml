import QtQuick
import QtTest
import Vesko.Design
import Vesko.Templates

// A row of the industry rail: the active look (surface, marker, shadow) wins over the hover look,
// so an active row under the pointer shows no hover fill; a hovered row that is not active shows
// the hover fill and casts nothing; a new selection eases in.
Item {
    id: stage
    width: 400
    height: 200

    Component {
        id: rowComponent
        GalleryRailItem {
            x: 20
            y: 20
            width: 212
            title: "Sales"
            count: 12
        }
    }

    TestCase {
        name: "GalleryRailItem"
        when: windowShown

        function make(active) {
            mouseMove(stage, stage.width - 1, stage.height - 1)
            const row = createTemporaryObject(rowComponent, stage, { isActive: active })
            waitForRendering(row)
            return row
        }

        // Whether a part of the row is drawn; the active look is made only while it shows.
        function shown(row, name) {
            const item = findChild(row, name)
            return item !== null && item.visible && item.opacity > 0
        }

        function test_looks_data() {
            return [
                { tag: "at rest", active: false, hovered: false, hoverFill: false, activeLook: false },
                { tag: "hovered", active: false, hovered: true, hoverFill: true, activeLook: false },
                { tag: "active", active: true, hovered: false, hoverFill: false, activeLook: true },
                { tag: "active and hovered", active: true, hovered: true, hoverFill: false,
                  activeLook: true }
            ]
        }

        function test_looks(data) {
            const row = make(data.active)
            if (data.hovered)
                mouseMove(row, row.width / 2, row.height / 2)
            tryCompare(row, "hovering", data.hovered ? 1 : 0)
            compare(shown(row, "railHoverFill"), data.hoverFill)
            compare(shown(row, "railFill"), data.activeLook)
            compare(shown(row, "railMarker"), data.activeLook)
            const shadow = findChild(row, "railShadow")
            compare(shadow !== null && shadow.layers[0].color.a > 0, data.activeLook)
            // The title is drawn in ink when active or hovered, else in the secondary grey.
            compare(Qt.colorEqual(findChild(row, "railLabel").color, Theme.ink),
                    data.active || data.hovered)
        }

        function test_selection_eases_in() {
            const row = make(false)
            row.isActive = true
            if (Theme.reduceMotion) {
                compare(row.activeness, 1)
                return
            }
            verify(row.activeness < 1, "the active look eases in, it does not jump")
            tryCompare(row, "activeness", 1, 1000)
            verify(shown(row, "railMarker"))
        }
    }
}
