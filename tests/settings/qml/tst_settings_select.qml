import QtQuick
import QtTest
import Vesko.Design
import Vesko.Settings
import Vesko.SettingsTest

// The settings select by pointer and keyboard: it only asks for a choice, which its owner stores
// (here the test keeps the value), its menu's place, and its row rising over the next one.
Item {
    id: root
    width: 700
    height: 600

    Component {
        id: fixtureComponent
        SettingsFixture {}
    }

    Component {
        id: rowsComponent
        Column {
            id: rows
            property string value: "fr"
            property var options: SettingsOptions.displayLanguage
            property bool disabled: false
            property int choices: 0
            readonly property alias select: select
            x: 20
            y: 20
            width: 600

            SettingsRow {
                id: selectRow
                objectName: "selectRow"
                width: rows.width
                title: "Display language"
                description: "The language Vesko displays in"

                SettingsSelect {
                    id: select
                    value: rows.value
                    options: rows.options
                    disabled: rows.disabled
                    accessibleLabel: "Display language"
                    onChosen: value => {
                        rows.choices += 1
                        rows.value = value
                    }
                }
            }

            SettingsRow {
                objectName: "nextRow"
                width: rows.width
                title: "Auto-summarise"
                description: "Next row"

                VeskoButton {
                    objectName: "nextControl"
                    text: "Next"
                }
            }
        }
    }

    TestCase {
        name: "SettingsSelect"
        when: windowShown

        function make(properties) {
            const rows = createTemporaryObject(rowsComponent, root, properties || {})
            waitForRendering(rows)
            return rows
        }

        function menuOf(rows) {
            return findChild(rows.select, "selectMenu")
        }

        function test_pointer() {
            const rows = make()
            const trigger = findChild(rows.select, "selectTrigger")
            compare(findChild(rows.select, "selectLabel").text, "Français")
            compare(trigger.width, 190)
            mouseClick(trigger)
            verify(rows.select.isOpen)
            tryVerify(() => menuOf(rows) !== null)
            const menu = menuOf(rows)
            compare(rows.select.model.activeIndex, 3, "opens on the value's row")
            verify(findChild(rows, "selectRow").z > findChild(rows, "nextRow").z, "the row rises")
            // Its right edge 7 pt under the trigger's right edge.
            const menuCorner = menu.mapToItem(root, menu.width, 0)
            const triggerCorner = trigger.mapToItem(root, trigger.width, trigger.height)
            fuzzyCompare(menuCorner.x, triggerCorner.x, 0.5)
            fuzzyCompare(menuCorner.y, triggerCorner.y + 7, 0.5)
            compare(menu.height, 7 * 33.6 + 6 + 14)
            // The menu comes in growing and dropping into its place: a pointer put on a row
            // before it is there ends on the row above.
            const list = findChild(menu, "optionList")
            const near = (a, b) => Math.abs(a - b) < 0.01
            tryVerify(() => {
                const from = list.mapToItem(menu, 0, 0)
                const to = list.mapToItem(menu, list.width, list.height)
                return near(from.x, list.x) && near(from.y, list.y) && near(to.x, list.x + list.width)
                    && near(to.y, list.y + list.height) && list.parent.opacity === 1
            }, 15000, "the menu came in")
            grabImage(root).save(fixture().screenshotDir + "/settings-select-open.png")

            // Hovering a row makes it active; Return then chooses it.
            mouseMove(list, list.width / 2, 6 + 5 * 34.6 + 10)
            tryCompare(rows.select.model, "activeIndex", 5)
            keyClick(Qt.Key_Return)
            compare(rows.choices, 1)
            compare(rows.value, "ja")
            verify(!rows.select.isOpen)
            verify(trigger.activeFocus, "the trigger has the keyboard again")
            compare(findChild(rows, "selectRow").z, 0)

            // The current option again still asks, and closes.
            mouseClick(trigger)
            tryVerify(() => menuOf(rows) !== null)
            keyClick(Qt.Key_Space)
            compare(rows.choices, 2)
            compare(rows.value, "ja")
        }

        function test_keyboard() {
            const rows = make()
            const trigger = findChild(rows.select, "selectTrigger")
            trigger.forceActiveFocus(Qt.TabFocusReason)
            keyClick(Qt.Key_Down)
            verify(rows.select.isOpen)
            keyClick(Qt.Key_End)
            keyClick(Qt.Key_Down)
            compare(rows.select.model.activeIndex, 6, "no wrap-around")
            keyClick(Qt.Key_Home)
            keyClick(Qt.Key_Up)
            compare(rows.select.model.activeIndex, 0)
            keyClick(Qt.Key_Escape)
            verify(!rows.select.isOpen)
            compare(rows.choices, 0)
            verify(trigger.activeFocus)

            // Tab closes the menu and moves on in one keystroke.
            keyClick(Qt.Key_Return)
            verify(rows.select.isOpen)
            keyClick(Qt.Key_Tab)
            verify(!rows.select.isOpen)
            verify(findChild(rows, "nextControl").activeFocus)
        }

        function test_outsideClickCloses() {
            const rows = make()
            mouseClick(findChild(rows.select, "selectTrigger"))
            tryVerify(() => menuOf(rows) !== null)
            mouseClick(root, 5, root.height - 5)
            tryVerify(() => !rows.select.isOpen)
            compare(rows.choices, 0)
        }

        function test_disabled() {
            const rows = make({ disabled: true })
            const trigger = findChild(rows.select, "selectTrigger")
            mouseClick(trigger)
            verify(!rows.select.isOpen)
            trigger.forceActiveFocus()
            keyClick(Qt.Key_Down)
            verify(!rows.select.isOpen)
        }

        function test_longListScrollsToTheActiveRow() {
            const options = []
            for (let i = 0; i < 14; ++i)
                options.push({ value: "v" + i, label: "Option number " + i })
            const rows = make({ options: options, value: "v12" })
            mouseClick(findChild(rows.select, "selectTrigger"))
            tryVerify(() => menuOf(rows) !== null)
            const menu = menuOf(rows)
            compare(menu.height, 300)
            const list = findChild(menu, "optionList")
            verify(list.contentY > 0, "scrolled to the value's row")
            keyClick(Qt.Key_Home)
            tryVerify(() => list.contentY <= 0)
        }

        function test_readsAsAComboBoxWithItsChoiceAndHint_data() {
            return [
                { tag: "an option", value: "fr", description: "Français. Opens a list of options" },
                { tag: "a value no option has", value: "klingon",
                  description: "klingon. Opens a list of options" },
                { tag: "no value", value: "", description: "Opens a list of options" }
            ]
        }

        function test_readsAsAComboBoxWithItsChoiceAndHint(data) {
            const rows = make({ value: data.value })
            compare(rows.select.Accessible.role, Accessible.ComboBox)
            compare(rows.select.Accessible.name, "Display language")
            compare(rows.select.Accessible.description, data.description)
            rows.value = "ja"
            compare(rows.select.Accessible.description, "日本語. Opens a list of options")
        }

        function test_unknownValueShowsItself() {
            const rows = make({ value: "klingon" })
            compare(findChild(rows.select, "selectLabel").text, "klingon")
            compare(findChild(rows.select, "selectLabel").textFormat, Text.PlainText)
        }

        // A fixture only for its picture folder.
        function fixture() {
            return createTemporaryObject(fixtureComponent, root)
        }
    }
}
