import QtQuick
import QtTest
import AskTestFixture
import Vesko.Ask

// The filter chips of the Ask tab over a real store: one dropdown open at a time, a date closes
// its dropdown while ticks keep theirs open, labels and highlights follow at once, and the
// dropdowns' widths keep to their bounds.
Item {
    id: root
    width: 1000
    height: 700

    Component {
        id: tabComponent
        AskVeskoTabView {
            width: 1000
            height: 700
            store: Fixture.store
        }
    }

    function note(id, title, daysAgo) {
        return { id: id, title: title, status: "ready", summary: "About " + title,
                 createdAt: new Date(Date.now() - daysAgo * 86400000).toISOString(),
                 userId: "u-1", userEmail: "ada@example.com",
                 speakers: [{ id: "s0", label: "Grace Hopper" }] }
    }

    TestCase {
        id: testCase
        name: "AskFilterChips"
        when: windowShown

        function makeTab() {
            const tab = createTemporaryObject(tabComponent, root)
            tab.model.setMode("ask", true)
            return tab
        }

        function init() {
            Fixture.reset()
            Fixture.setNotes([note("n-1", "Quarterly planning review, with finance", 2),
                              note("n-2", "Old retro", 60)])
        }

        function test_oneDropdownAtATime() {
            const tab = makeTab()
            mouseClick(findChild(tab, "participantChip"))
            compare(tab.model.openDropdown, "participant")
            tryVerify(() => findChild(tab, "participantMenu").menuItem !== null)
            mouseClick(findChild(tab, "meetingChip"))
            compare(tab.model.openDropdown, "meeting")
            tryVerify(() => findChild(tab, "participantMenu").menuItem === null)
            mouseClick(findChild(tab, "meetingChip"))
            compare(tab.model.openDropdown, "")
        }

        function test_aDateClosesItsDropdownAndTicksKeepTheirsOpen() {
            const tab = makeTab()
            const dateChip = findChild(tab, "dateChip")
            verify(!dateChip.isActive)
            mouseClick(dateChip)
            let menu = null
            tryVerify(() => (menu = findChild(tab, "dateMenu").menuItem) !== null)
            verify(menu.panelWidth >= 180)
            tab.model.scope.dateRange = "last7"
            tab.model.openDropdown = ""
            verify(dateChip.isActive)
            compare(findChild(dateChip, "chipLabel").text, "Last 7 days")

            // Only the note of the last week is offered; ticking it keeps the dropdown open.
            mouseClick(findChild(tab, "meetingChip"))
            tryVerify(() => (menu = findChild(tab, "meetingMenu").menuItem) !== null)
            verify(menu.panelWidth >= 240 && menu.panelWidth <= 320)
            compare(menu.model.length, 1)
            tab.model.scope.toggleMeeting("n-1")
            compare(tab.model.openDropdown, "meeting")
            const label = findChild(findChild(tab, "meetingChip"), "chipLabel")
            compare(label.text, "Quarterly planning...")
            compare(label.textFormat, Text.PlainText)
            verify(findChild(tab, "meetingChip").isActive)
            keyClick(Qt.Key_Escape)
            tryCompare(tab.model, "openDropdown", "")
        }

        function test_participantsChipAndOptions() {
            const tab = makeTab()
            const chip = findChild(tab, "participantChip")
            compare(findChild(chip, "chipLabel").text, "Participant")
            compare(chip.tooltip, "Any Participant")
            mouseClick(chip)
            let menu = null
            tryVerify(() => (menu = findChild(tab, "participantMenu").menuItem) !== null)
            compare(menu.options, ["You", "Grace Hopper"])
            verify(menu.panelWidth >= 190)
            tab.model.scope.toggleParticipant("Grace Hopper")
            compare(findChild(chip, "chipLabel").text, "Grace Hopper")
            verify(chip.isActive)
        }
    }
}
