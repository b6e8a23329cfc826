import QtQuick
import QtTest
import Vesko.ActionItems
import Vesko.Design

Item {
    id: root
    width: 100
    height: 60

    Component {
        id: avatarComponent
        AssigneeAvatar {}
    }

    TestCase {
        name: "AssigneeAvatar"
        when: windowShown

        function test_look_follows_the_name_data() {
            return [
                { tag: "nobody", name: "", look: "ring" },
                { tag: "blanks", name: "   ", look: "ring" },
                { tag: "You", name: "You", look: "user", initial: "Y" },
                { tag: "me with blanks", name: "  ME ", look: "user", initial: "M" },
                { tag: "Me and you", name: "Me and you", look: "palette", initial: "M", index: ActionItemsLook.avatarIndex("Me and you") },
                { tag: "Speaker 2 with blanks", name: "  Speaker 2 ", look: "palette", initial: "S", index: 0 },
                { tag: "Speaker 10", name: "Speaker 10", look: "palette", initial: "S", index: 5 },
                { tag: "abc", name: "abc", look: "palette", initial: "A", index: 6 }
            ];
        }

        function test_look_follows_the_name(data) {
            const avatar = createTemporaryObject(avatarComponent, root, { name: data.name });
            compare(avatar.width, 20);
            compare(avatar.height, 20);
            const disc = findChild(avatar, "avatarDisc");
            const ring = findChild(avatar, "avatarRing");
            compare(ring.visible, data.look === "ring");
            compare(disc.visible, data.look !== "ring");
            if (data.look === "ring")
                return;
            const initial = findChild(avatar, "avatarInitial");
            compare(initial.text, data.initial);
            compare(initial.textFormat, Text.PlainText);
            if (data.look === "user") {
                compare(disc.color, Theme.neutral900);
                compare(initial.color, Theme.onInk);
            } else {
                compare(disc.color, Theme.token("avatarPalette" + data.index + "Fill"));
                compare(initial.color, Theme.token("avatarPalette" + data.index + "Ink"));
            }
        }
    }
}
