import QtQuick
import QtTest
import Vesko.Recorder

Item {
    id: root
    width: 500
    height: 100

    Component {
        id: tabsComponent
        CreateNoteTabs { width: 436 }
    }
    Component {
        id: spyComponent
        SignalSpy {}
    }

    TestCase {
        name: "CreateNoteTabs"
        when: windowShown

        function test_selection_data() {
            return [
                { tag: "import", selection: "importAudio", importSelected: true },
                { tag: "record", selection: "recordAudio", importSelected: false },
                { tag: "unknown reads as import", selection: "somethingElse", importSelected: true }
            ]
        }

        function test_selection(data) {
            const tabs = createTemporaryObject(tabsComponent, root, { selection: data.selection })
            const importTab = findChild(tabs, "tab_importAudio")
            const recordTab = findChild(tabs, "tab_recordAudio")
            compare(importTab.Accessible.selected, data.importSelected)
            compare(recordTab.Accessible.selected, !data.importSelected)
            compare(importTab.Accessible.name, "Import Audio")
            compare(recordTab.Accessible.name, "Record Audio")
            // The two share the bar equally.
            compare(importTab.width, recordTab.width)
            compare(importTab.width, (436 - 8 - 8) / 2)
        }

        function test_choosing_data() {
            return [
                { tag: "pointer on record", how: "click", tab: "tab_recordAudio", value: "recordAudio" },
                { tag: "keyboard on import", how: "key", tab: "tab_importAudio", value: "importAudio" }
            ]
        }

        function test_choosing(data) {
            const tabs = createTemporaryObject(tabsComponent, root, { selection: "recordAudio" })
            const spy = createTemporaryObject(spyComponent, root, { target: tabs, signalName: "select" })
            const tab = findChild(tabs, data.tab)
            if (data.how === "click") {
                mouseClick(tab)
            } else {
                tab.forceActiveFocus()
                keyClick(Qt.Key_Return)
            }
            compare(spy.count, 1)
            compare(spy.signalArguments[0][0], data.value)
        }
    }
}
