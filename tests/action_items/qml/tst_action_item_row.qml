import QtQuick
import QtTest
import HubTestFixture
import Vesko.ActionItems
import Vesko.Design

Item {
    id: root
    width: 700
    height: 400

    Rectangle {
        anchors.fill: parent
        color: Theme.paper
    }

    ActionItemsHubModel { id: hubModel }
    ActionItemsAudioPlayer { id: audioPlayer }

    Component {
        id: rowComponent
        ActionItemRow {
            x: 20
            y: 40
            width: 600
            model: hubModel
            player: audioPlayer
            store: Fixture.store
            done: false
            settling: false
            pending: undefined
            inProgress: false
            momentLabel: "1:05"
            assignee: ""
            assigneeOptions: ["You", "Priya"]
        }
    }

    TestCase {
        name: "ActionItemRow"
        when: windowShown

        function init() {
            Fixture.reset(true);
            hubModel.refreshFrom(Fixture.store);
        }

        // The strokes across the text's lines, as drawn now.
        function strikes(text) {
            const found = [];
            for (let i = 0; i < text.children.length; ++i) {
                const child = text.children[i];
                if (child.objectName === "strikeLine")
                    found.push(child);
            }
            return found;
        }

        function test_done_and_in_progress_data() {
            const sentence = "Book the large room on the third floor for the quarterly review with the whole team";
            return [
                { tag: "open", done: false, inProgress: false, tag_: false, text: "<b>Book</b> the room", name: "Mark task as completed" },
                { tag: "started", done: false, inProgress: true, tag_: true, text: "<b>Book</b> the room", name: "Mark task as completed" },
                { tag: "done started", done: true, inProgress: true, tag_: false, text: "<b>Book</b> the room", name: "Mark task as incomplete" },
                { tag: "done, wrapped", done: true, inProgress: false, tag_: false, text: sentence + " " + sentence, name: "Mark task as incomplete" }
            ];
        }

        function test_done_and_in_progress(data) {
            const row = createTemporaryObject(rowComponent, root, {
                itemKey: Fixture.keyOf("n1", "b"), text: data.text,
                done: data.done, inProgress: data.inProgress });
            compare(findChild(row, "inProgressTag").visible, data.tag_);
            const text = findChild(row, "itemText");
            compare(text.textFormat, Text.PlainText);
            compare(findChild(row, "itemCheckbox").Accessible.name, data.name);
            compare(findChild(row, "itemCheckbox").Accessible.description, data.text);

            // A done item is struck through on every line it takes, from the line's start to its
            // end, in a stroke of its own; an open one is not struck at all.
            tryCompare(text, "strikeColor", data.done ? Theme.token("hubStrike")
                                                      : Qt.alpha(Theme.token("hubStrike"), 0));
            const lines = strikes(text);
            compare(lines.length, text.lineCount);
            for (const line of lines) {
                compare(line.visible, data.done);
                verify(line.width > 0 && line.width <= text.width + 0.5, "a stroke " + line.width + " wide");
                verify(line.y > 0 && line.y < text.height, "a stroke at " + line.y);
            }
            if (data.tag === "done, wrapped") {
                verify(text.lineCount >= 2, text.lineCount + " lines");
                verify(lines[1].y > lines[0].y + 10, "the second line's stroke under the first");
            }

            // A done box casts its soft green shadow; an open one casts none.
            const box = findChild(row, "itemCheckbox");
            tryCompare(findChild(box, "shadowRing").parent, "visible", data.done);
        }

        function test_hover_reveals_the_chips_and_an_owner_stays() {
            const open = createTemporaryObject(rowComponent, root, { itemKey: Fixture.keyOf("n1", "b"), text: "Book the room" });
            const chip = findChild(open, "playMomentChip");
            const picker = findChild(open, "assigneePicker");
            mouseMove(root, 5, 5);
            tryCompare(chip, "opacity", 0);
            tryCompare(picker, "opacity", 0);
            compare(findChild(open, "rowTint").opacity, 0);
            mouseMove(open, 200, 10);
            tryCompare(chip, "opacity", 1);
            tryCompare(picker, "opacity", 1);
            tryCompare(findChild(open, "rowTint"), "opacity", 1);
            compare(chip.Accessible.name, "Play recording from 1:05");
            compare(findChild(picker, "chipLabel").text, "Assign");
            mouseMove(root, 5, 5);

            const owned = createTemporaryObject(rowComponent, root, {
                itemKey: Fixture.keyOf("n1", "a"), text: "Send the deck", assignee: "Priya" });
            compare(findChild(owned, "assigneePicker").opacity, 1);
            compare(findChild(owned, "chipLabel").text, "Priya");
        }

        // The moment stands in digits of one width: the chip keeps its width from one moment to
        // another of the same length.
        function test_moment_keeps_the_chip_width() {
            const row = createTemporaryObject(rowComponent, root, {
                itemKey: Fixture.keyOf("n1", "b"), text: "Book the room", momentLabel: "1:11" });
            const chip = findChild(row, "playMomentChip");
            const width = chip.width;
            row.momentLabel = "4:08";
            compare(findChild(row, "chipMoment").text, "4:08");
            compare(chip.width, width);
        }

        function test_a_click_settles_into_the_store() {
            const key = Fixture.keyOf("n1", "b");
            const row = createTemporaryObject(rowComponent, root, { itemKey: key, text: "Book the room" });
            mouseClick(findChild(row, "itemCheckbox"));
            compare(hubModel.pendingValue(key), true);
            mouseClick(findChild(row, "itemCheckbox")); // ignored while it settles
            tryCompare(hubModel, "toastMessage", "Marked done", 2000);
            compare(Fixture.storedItem("n1", "b").done, true);
            compare(Fixture.storedItem("n1", "b").status, "done");
            compare(hubModel.pendingValue(key), undefined);
        }

        function test_the_picker_assigns_from_its_menu() {
            const key = Fixture.keyOf("n1", "a");
            const row = createTemporaryObject(rowComponent, root, {
                itemKey: key, text: "Send the deck", assignee: "Priya", assigneeOptions: ["You", "Priya"] });
            const picker = findChild(row, "assigneePicker");
            mouseClick(picker);
            compare(hubModel.openAssigneeMenu, key);
            const modifier = findChild(picker, "assigneeMenuModifier");
            tryVerify(() => modifier.menuItem !== null);
            tryCompare(findChild(modifier, "menuLoader"), "opacity", 1);
            const menu = modifier.menuItem;
            verify(findChild(menu, "unassignRow").visible);
            if (Fixture.screenshotDir !== "")
                grabImage(root).save(Fixture.screenshotDir + "/assignee-menu.png");
            keyClick(Qt.Key_Escape);
            tryCompare(hubModel, "openAssigneeMenu", "");
            compare(Fixture.storedItem("n1", "a").ownerLabel, "Priya");

            mouseClick(picker);
            tryVerify(() => modifier.menuItem !== null);
            hubModel.assignItem(key, "You", Fixture.store);
            compare(hubModel.openAssigneeMenu, "");
            compare(hubModel.toastMessage, "Assigned to You");
            compare(Fixture.storedItem("n1", "a").ownerLabel, "You");
        }
    }
}
