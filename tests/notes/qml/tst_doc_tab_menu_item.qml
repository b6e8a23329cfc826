import QtQuick
import QtTest
import Vesko.Notes

// One item of a tab's menu: a button named by its caption with its hint as the description, both
// shown as plain text; it acts once per click, Space or Return, and not at all while disabled.
Item {
    id: root
    width: 400
    height: 200

    Component {
        id: itemComponent
        DocTabMenuItem {
            x: 20
            y: 20
            width: 244
            iconName: "rotateCcw"
        }
    }

    Component {
        id: spyComponent
        SignalSpy {}
    }

    function findText(item, wanted) {
        for (let i = 0; i < item.children.length; ++i) {
            const child = item.children[i];
            if (child.textFormat !== undefined && child.text === wanted)
                return child;
            const found = findText(child, wanted);
            if (found)
                return found;
        }
        return null;
    }

    TestCase {
        name: "DocTabMenuItem"
        when: windowShown

        function test_activate_data() {
            return [
                { tag: "click", enabled: true, how: "click", count: 1 },
                { tag: "Space", enabled: true, how: "space", count: 1 },
                { tag: "Return", enabled: true, how: "return", count: 1 },
                { tag: "screen reader", enabled: true, how: "press", count: 1 },
                { tag: "disabled click", enabled: false, how: "click", count: 0 },
                { tag: "disabled Space", enabled: false, how: "space", count: 0 },
                { tag: "disabled Return", enabled: false, how: "return", count: 0 }
            ];
        }

        function test_activate(data) {
            const item = createTemporaryObject(itemComponent, root, {
                caption: "Regenerate summary", hint: "Pick a template <b>and</b> rewrite this tab",
                isEnabled: data.enabled });
            compare(item.Accessible.role, Accessible.Button);
            compare(item.Accessible.name, "Regenerate summary");
            compare(item.Accessible.description, "Pick a template <b>and</b> rewrite this tab");
            compare(item.enabled, data.enabled);
            compare(findText(item, "Regenerate summary").textFormat, Text.PlainText);
            compare(findText(item, "Pick a template <b>and</b> rewrite this tab").textFormat,
                    Text.PlainText);
            const spy = createTemporaryObject(spyComponent, root, { target: item, signalName: "activated" });
            if (data.how === "click") {
                mouseClick(item);
            } else if (data.how === "press") {
                item.Accessible.pressAction();
            } else {
                item.forceActiveFocus();
                keyClick(data.how === "space" ? Qt.Key_Space : Qt.Key_Return);
            }
            compare(spy.count, data.count);
        }
    }
}
