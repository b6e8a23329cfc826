import QtQuick
import QtTest
import Vesko.Design
import Vesko.Sharing
import Vesko.SharingTest

// The share modal over a real store and a loopback service: what it shows, its role menu, the
// revoke confirmation (an address holding markup stays text), Escape layer by layer, and the
// general access menu. Pictures of the modal, the menu and the confirmation go to the build tree.
Item {
    id: root
    width: 760
    height: 860

    Component {
        id: fixtureComponent
        ShareFixture {}
    }
    Component {
        id: modalComponent
        ShareModal {
            width: root.width
            height: root.height
        }
    }

    TestCase {
        name: "ShareModal"
        when: windowShown

        function make() {
            const fixture = createTemporaryObject(fixtureComponent, root)
            const modal = createTemporaryObject(modalComponent, root, { model: fixture.newModal() })
            modal.forceActiveFocus()
            waitForRendering(modal)
            return { fixture: fixture, modal: modal, model: modal.model }
        }

        function shoot(made, name) {
            wait(Theme.motion(250))
            waitForRendering(made.modal)
            grabImage(made.modal).save(made.fixture.screenshotDir + "/share-" + name + ".png")
        }

        function invitedRow(made, email) {
            return findChild(made.modal, "invited_" + email)
        }

        function test_showsTheNoteItsOwnerAndItsPeople() {
            const made = make()
            compare(findChild(made.modal, "shareTitle").text, "Share “Northwind renewal call”")
            const owner = findChild(made.modal, "ownerRow")
            compare(findChild(owner, "personName").text, "Ada Lovelace")
            verify(findChild(owner, "personYou").visible)
            compare(findChild(owner, "personEmail").text, "ada@example.com")
            compare(findChild(owner, "avatarInitial").text, "A")
            compare(findChild(made.modal, "ownerTag").text, "Owner")
            const dana = invitedRow(made, "dana.whitfield@northwind.example")
            verify(!findChild(dana, "personYou").visible)
            verify(!findChild(dana, "personEmail").visible)
            compare(findChild(dana, "avatarInitial").text, "D")
            const marked = invitedRow(made, "<img src=\"http://127.0.0.1:9/x\">@evil.example")
            compare(findChild(marked, "personName").textFormat, Text.PlainText)
            compare(findChild(made.modal, "accessTitle").text, "Only with people shared")
            compare(findChild(made.modal, "accessDescription").text, "Only people invited can view with this link")
            verify(findChild(made.modal, "shareLinkField").text.endsWith("/shared/notes/n-1"))
            shoot(made, "modal")
        }

        function test_theInviteButtonWaitsForAnAddress() {
            const made = make()
            const invite = findChild(made.modal, "inviteButton")
            verify(!invite.enabled)
            mouseClick(findChild(made.modal, "inviteField"))
            keyClick(Qt.Key_Space)
            verify(!invite.enabled)
            keyClick(Qt.Key_B)
            verify(invite.enabled)
            compare(made.model.emailInput, " b")
        }

        function test_roleMenuThenConfirmationThenEscapeLayerByLayer() {
            const made = make()
            const address = "<img src=\"http://127.0.0.1:9/x\">@evil.example"
            const button = findChild(invitedRow(made, address), "roleButton")
            mouseClick(button)
            compare(made.model.openRoleMenuEmail, address)
            const host = findChild(button, "roleMenuHost")
            tryVerify(() => host.menuItem !== null && host.menuItem.opacity === 1)
            shoot(made, "role-menu")

            // Escape closes the menu alone.
            keyClick(Qt.Key_Escape)
            compare(made.model.openRoleMenuEmail, "")
            verify(made.fixture.store.isShareOpen)

            mouseClick(button)
            tryVerify(() => host.menuItem !== null)
            mouseClick(findChild(host.menuItem, "revokeAccess"))
            compare(made.model.emailToRevoke, address)
            compare(made.model.openRoleMenuEmail, "")
            const dialog = findChild(made.modal, "revokeDialog")
            verify(dialog !== null)
            const message = findChild(dialog, "confirmMessage")
            compare(message.textFormat, Text.StyledText)
            verify(message.text.indexOf("<img") < 0, "the address is escaped")
            verify(message.text.indexOf("&lt;img") > 0)
            compare(findChild(dialog, "confirmTitle").text, "Revoke access?")
            shoot(made, "confirmation")

            keyClick(Qt.Key_Escape)
            compare(made.model.emailToRevoke, "")
            verify(made.fixture.store.isShareOpen)
            keyClick(Qt.Key_Escape)
            verify(!made.fixture.store.isShareOpen)
        }

        function test_confirmingRevokesTheAddress() {
            const made = make()
            const button = findChild(invitedRow(made, "dana.whitfield@northwind.example"), "roleButton")
            mouseClick(button)
            const host = findChild(button, "roleMenuHost")
            tryVerify(() => host.menuItem !== null)
            mouseClick(findChild(host.menuItem, "revokeAccess"))
            mouseClick(findChild(findChild(made.modal, "revokeDialog"), "confirmButton"))
            tryVerify(() => invitedRow(made, "dana.whitfield@northwind.example") === null)
            compare(made.fixture.shareRequests(), ["{\"removeEmail\":\"dana.whitfield@northwind.example\"}"])
        }

        function test_generalAccessMenu() {
            const made = make()
            mouseClick(findChild(made.modal, "accessSelect"))
            const menu = findChild(made.modal, "accessMenu")
            tryVerify(() => menu.opened)
            verify(!menu.itemAt(0).checked)
            verify(menu.itemAt(1).checked)
            compare(menu.itemAt(0).text, "Anyone with the link")
            mouseClick(menu.itemAt(0))
            compare(findChild(made.modal, "accessTitle").text, "Anyone with the link")
            tryCompare(made.model, "isAnyoneWithLink", true)
            tryVerify(() => made.fixture.store.toastText === "Access set to Anyone with the link")
            compare(made.fixture.shareRequests(), ["{\"isShared\":true}"])
            // The check marks follow the level shown, the next time too.
            verify(menu.itemAt(0).checked)
            verify(!menu.itemAt(1).checked)
            mouseClick(findChild(made.modal, "accessSelect"))
            tryVerify(() => menu.opened)
            mouseClick(menu.itemAt(1))
            tryCompare(made.model, "isAnyoneWithLink", false)
            verify(!menu.itemAt(0).checked)
            verify(menu.itemAt(1).checked)
        }

        function test_copyShowsTheCopiedLook() {
            const made = make()
            mouseClick(findChild(made.modal, "linkCopyButton"))
            tryCompare(made.model, "isLinkCopied", true)
            compare(findChild(made.modal, "linkCopyLabel").text, "Copied")
            compare(findChild(made.modal, "footerCopyButton").Accessible.name, "Copied link")
        }
    }
}
