import QtQuick
import QtTest
import Vesko.Design
import Vesko.Settings
import Vesko.SettingsTest

// The account's deletion from the settings: the typed address opens the way, the request runs
// with nothing to close it, and a deleted account closes the settings through the store.
Item {
    id: root
    width: 1100
    height: 760

    Component {
        id: fixtureComponent
        SettingsFixture {}
    }
    Component {
        id: modalComponent
        SettingsModal {
            width: root.width
            height: root.height
        }
    }

    TestCase {
        name: "DeleteAccountDialog"
        when: windowShown

        function make() {
            const fixture = createTemporaryObject(fixtureComponent, root)
            fixture.store.isSettingsOpen = true
            const modal = createTemporaryObject(modalComponent, root, { store: fixture.store })
            waitForRendering(modal)
            mouseClick(findChild(findChild(modal, "pageLoader").item, "deleteAccountButton"))
            tryVerify(() => findChild(modal, "deleteAccountDialog") !== null)
            const dialog = findChild(modal, "deleteAccountDialog")
            waitForRendering(dialog)
            return { fixture: fixture, modal: modal, dialog: dialog }
        }

        function test_typingTheAddressDeletes() {
            const made = make()
            const field = findChild(made.dialog, "confirmField")
            tryVerify(() => field.activeFocus, 2000, "the caret is in the field at once")
            const confirm = findChild(made.dialog, "confirmButton")
            verify(!confirm.enabled)
            keyClick(Qt.Key_Return)
            compare(made.fixture.requestCount("DELETE", "/api/user"), 0)
            compare(findChild(made.dialog, "promptEmail").text, "ada@example.com")

            made.fixture.stallDeletion = true
            field.text = "  ADA@Example.com"
            verify(confirm.enabled)
            wait(Theme.motion(200))
            grabImage(made.modal).save(made.fixture.screenshotDir + "/settings-delete-dialog.png")
            keyClick(Qt.Key_Return)
            tryVerify(() => made.fixture.requestCount("DELETE", "/api/user") === 1)
            compare(made.fixture.lastBody("DELETE", "/api/user").confirmEmail, "ADA@Example.com")
            compare(confirm.Accessible.name, "Deleting…")
            verify(!field.enabled)

            // Nothing closes it now.
            keyClick(Qt.Key_Escape)
            mouseClick(findChild(made.dialog, "cancelButton"))
            mouseClick(made.modal, 5, 5)
            verify(made.fixture.store.isDeleteAccountOpen)
            verify(made.fixture.store.isSettingsOpen)
        }

        function test_deletionClosesTheSettings() {
            const made = make()
            findChild(made.dialog, "confirmField").text = "ada@example.com"
            mouseClick(findChild(made.dialog, "confirmButton"))
            tryCompare(made.fixture, "accountDeletions", 1)
            verify(!made.fixture.store.isSettingsOpen)
            verify(!made.fixture.store.isDeleteAccountOpen)
        }

        function test_waysToCancel_data() {
            return [{ tag: "Cancel", how: "cancel" }, { tag: "Escape", how: "escape" },
                    { tag: "backdrop", how: "backdrop" }]
        }

        function test_waysToCancel(data) {
            const made = make()
            if (data.how === "cancel")
                mouseClick(findChild(made.dialog, "cancelButton"))
            else if (data.how === "escape")
                keyClick(Qt.Key_Escape)
            else
                mouseClick(made.modal, 5, 5)
            verify(!made.fixture.store.isDeleteAccountOpen)
            verify(made.fixture.store.isSettingsOpen, "the settings stay")
            compare(made.fixture.requestCount("DELETE", "/api/user"), 0)
        }
    }
}
