import QtQuick
import QtTest
import Vesko.App
import Vesko.Design
import AppTestFixture

Item {
    id: root
    width: 1320
    height: 840

    Component {
        id: toastComponent
        ToastView {}
    }
    Component {
        id: confirmComponent
        ConfirmDialog {}
    }
    Component {
        id: workspaceComponent
        WorkspaceView {
            width: 1320
            height: 840
            store: Fixture.store
        }
    }

    TestCase {
        name: "ToastView"
        when: windowShown

        function test_badge_data() {
            return [
                { tag: "success", text: "Note deleted", marked: false, icon: "luCheck" },
                { tag: "failed in capitals", text: "Upload FAILED", marked: false, icon: "alertCircle" },
                { tag: "error mid-sentence", text: "An Error occurred", marked: false, icon: "alertCircle" },
                { tag: "marked", text: "Note deleted", marked: true, icon: "alertCircle" }
            ];
        }

        function test_badge(data) {
            const toast = createTemporaryObject(toastComponent, root,
                                                { text: data.text, markedError: data.marked });
            verify(toast);
            compare(toast.isError, data.icon === "alertCircle");
        }

        function test_dismiss_button_emits_dismiss() {
            const toast = createTemporaryObject(toastComponent, root, { text: "Saved" });
            const spy = createTemporaryObject(spyComponent, root, { target: toast, signalName: "dismiss" });
            const button = findChild(toast, "toastDismiss");
            mouseClick(button);
            compare(spy.count, 1);
        }

        function test_long_text_stays_on_one_line() {
            const toast = createTemporaryObject(toastComponent, root,
                                                { text: "A very long toast text ".repeat(8) });
            const label = findChild(toast, "toastText");
            compare(label.lineCount, 1);
            verify(toast.width > 600);
        }
    }

    Component {
        id: spyComponent
        SignalSpy {}
    }

    TestCase {
        name: "ConfirmDialog"
        when: windowShown

        function test_busy_disables_both_buttons() {
            const dialog = createTemporaryObject(confirmComponent, root,
                                                 { title: "Delete note?", message: "Gone for good.",
                                                   confirmTitle: "Deleting...", isBusy: true });
            const confirmSpy = createTemporaryObject(spyComponent, root, { target: dialog, signalName: "confirm" });
            const cancelSpy = createTemporaryObject(spyComponent, root, { target: dialog, signalName: "cancel" });
            mouseClick(findChild(dialog, "confirmButton"));
            mouseClick(findChild(dialog, "cancelButton"));
            keyClick(Qt.Key_Return);
            compare(confirmSpy.count, 0);
            compare(cancelSpy.count, 0);
            dialog.isBusy = false;
            keyClick(Qt.Key_Return);
            compare(confirmSpy.count, 1);
        }

        function test_long_message_wraps_within_400() {
            const dialog = createTemporaryObject(confirmComponent, root,
                                                 { title: "Delete note?", message: "word ".repeat(200),
                                                   confirmTitle: "Delete note" });
            verify(dialog.width <= 400);
            verify(findChild(dialog, "confirmMessage").lineCount > 3);
            verify(!findChild(dialog, "confirmIcon").visible);
        }
    }

    TestCase {
        name: "WorkspaceView"
        when: windowShown

        function init() {
            const store = Fixture.store;
            store.isSearchOpen = false;
            store.isDeleteConfirmOpen = false;
            store.isSettingsOpen = false;
            store.isSidebarCollapsed = false;
            store.workspaceTab = "notes";
        }

        function test_tab_contents_follow_the_store() {
            const view = createTemporaryObject(workspaceComponent, root);
            verify(findChild(view, "notesTab").active);
            Fixture.store.workspaceTab = "actions";
            verify(!findChild(view, "notesTab").active);
            verify(findChild(view, "actionsTab").active);
        }

        function test_escape_closes_search_before_the_dialog() {
            const view = createTemporaryObject(workspaceComponent, root);
            Fixture.store.isSearchOpen = true;
            Fixture.store.isDeleteConfirmOpen = true;
            keyClick(Qt.Key_Escape);
            verify(!Fixture.store.isSearchOpen);
            verify(Fixture.store.isDeleteConfirmOpen);
            keyClick(Qt.Key_Escape);
            verify(!Fixture.store.isDeleteConfirmOpen);
        }

        function test_escape_leaves_settings_open() {
            const view = createTemporaryObject(workspaceComponent, root);
            Fixture.store.isSettingsOpen = true;
            keyClick(Qt.Key_Escape);
            verify(Fixture.store.isSettingsOpen);
        }

        function test_sidebar_collapses_to_the_strip() {
            const view = createTemporaryObject(workspaceComponent, root);
            verify(findChild(view, "expandedSidebar").active);
            mouseClick(findChild(view, "collapseButton"));
            verify(Fixture.store.isSidebarCollapsed);
            verify(findChild(view, "collapsedSidebar").active);
            tryCompare(findChild(view, "collapsedSidebar").parent, "width", 60, 2000);
        }

        function test_create_button_opens_the_new_note_modal() {
            const view = createTemporaryObject(workspaceComponent, root);
            Fixture.store.isCreateOpen = false;
            mouseClick(findChild(view, "createButton"));
            verify(Fixture.store.isCreateOpen);
            verify(findChild(view, "createOverlay").active);
            Fixture.store.isCreateOpen = false;
        }
    }
}
