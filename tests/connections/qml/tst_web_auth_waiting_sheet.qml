import QtQuick
import QtTest
import Vesko.Connections

Item {
    id: stage
    width: 640
    height: 480

    Component {
        id: sheetComponent
        QtObject {
            property int cancels: 0
            function cancel() {
                cancels++;
            }
        }
    }

    Component {
        id: viewComponent
        WebAuthWaitingSheet {}
    }

    TestCase {
        name: "WebAuthWaitingSheet"
        when: windowShown

        function makeView() {
            const sheet = createTemporaryObject(sheetComponent, stage);
            const view = createTemporaryObject(viewComponent, stage, { sheet: sheet });
            verify(view);
            return view;
        }

        function test_partsAreNamedAndPlain_data() {
            return [
                { tag: "card", name: "card", role: Accessible.Dialog,
                  label: "Continue in your browser" },
                { tag: "title", name: "title", role: Accessible.Heading,
                  label: "Continue in your browser", plain: true },
                { tag: "message", name: "message", role: Accessible.StaticText,
                  label: "Sign in on the page that opened in your browser. Vesko picks up the "
                         + "connection as soon as you are done.", plain: true },
                { tag: "cancel", name: "cancelButton", role: Accessible.Button, label: "Cancel" }
            ];
        }

        function test_partsAreNamedAndPlain(data) {
            const view = makeView();
            const part = findChild(view, data.name);
            verify(part, data.name);
            compare(part.Accessible.role, data.role);
            compare(part.Accessible.name, data.label);
            if (data.plain)
                compare(part.textFormat, Text.PlainText);
        }

        function test_eachWayOutCancels_data() {
            return [
                { tag: "space on Cancel", key: Qt.Key_Space },
                { tag: "return on Cancel", key: Qt.Key_Return },
                { tag: "click on Cancel", click: true },
                { tag: "press action", action: true }
            ];
        }

        function test_eachWayOutCancels(data) {
            const view = makeView();
            const button = findChild(view, "cancelButton");
            tryVerify(() => button.activeFocus, 1000, "Cancel takes the focus");
            if (data.click)
                mouseClick(button);
            else if (data.action)
                button.Accessible.pressAction();
            else
                keyClick(data.key);
            compare(view.sheet.cancels, 1);
        }

        function test_aClickBesideTheCardDoesNotCancel() {
            const view = makeView();
            mouseClick(view, 5, 5);
            compare(view.sheet.cancels, 0);
        }
    }
}
