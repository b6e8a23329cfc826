import QtQuick
import QtTest
import Vesko.Notes

// A summary tab's menu: the template in plain text, "Regenerate" worded for the tab it belongs to
// and disabled when it cannot run, and "Remove tab" only on a further summary.
Item {
    id: root
    width: 400
    height: 400

    Component {
        id: menuComponent
        DocTabMenu {
            x: 20
            y: 20
            width: 256
        }
    }

    Component {
        id: spyComponent
        SignalSpy {}
    }

    TestCase {
        name: "DocTabMenu"
        when: windowShown

        function test_items_data() {
            return [
                { tag: "the summary", further: false, can: true, caption: "Regenerate summary",
                  hint: "Pick a template and rewrite this tab", remove: false },
                { tag: "a further summary", further: true, can: true,
                  caption: "Regenerate this tab", hint: "Pick a template and rewrite it",
                  remove: true },
                { tag: "cannot regenerate", further: true, can: false,
                  caption: "Regenerate this tab", hint: "Pick a template and rewrite it",
                  remove: true }
            ];
        }

        function test_items(data) {
            const menu = createTemporaryObject(menuComponent, root, {
                templateName: "<b>Sales</b> call", isFurtherSummary: data.further,
                canRegenerate: data.can });
            const template = findChild(menu, "menuTemplateName");
            compare(template.text, "<b>Sales</b> call");
            compare(template.textFormat, Text.PlainText);
            const regenerate = findChild(menu, "regenerateItem");
            compare(regenerate.Accessible.name, data.caption);
            compare(regenerate.Accessible.description, data.hint);
            compare(regenerate.enabled, data.can);
            const remove = findChild(menu, "removeItem");
            compare(remove.visible, data.remove);
            if (data.remove) {
                compare(remove.Accessible.name, "Remove tab");
                compare(remove.Accessible.description, "Deletes this generated document");
            }
        }

        function test_actions_data() {
            return [
                { tag: "regenerate", item: "regenerateItem", can: true, regenerate: 1, remove: 0 },
                { tag: "regenerate disabled", item: "regenerateItem", can: false, regenerate: 0,
                  remove: 0 },
                { tag: "remove", item: "removeItem", can: false, regenerate: 0, remove: 1 }
            ];
        }

        function test_actions(data) {
            const menu = createTemporaryObject(menuComponent, root, {
                templateName: "Minutes", isFurtherSummary: true, canRegenerate: data.can });
            const regenerateSpy = createTemporaryObject(spyComponent, root,
                                                        { target: menu, signalName: "regenerate" });
            const removeSpy = createTemporaryObject(spyComponent, root,
                                                    { target: menu, signalName: "remove" });
            const item = findChild(menu, data.item);
            // The entrance may still move the surface: wait until it stands.
            tryVerify(() => item.mapToItem(root, 0, 0).y >= 20 + 6 - 0.5);
            wait(200);
            mouseClick(item);
            compare(regenerateSpy.count, data.regenerate);
            compare(removeSpy.count, data.remove);
        }
    }
}
