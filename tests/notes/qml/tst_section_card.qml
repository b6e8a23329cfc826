import QtQuick
import QtTest
import Vesko.Notes

// A section of the processing placeholder: what it is given stands below its header, and the
// card grows with it.
Item {
    id: root
    width: 400
    height: 600

    Component {
        id: cardComponent
        SectionCard {
            width: 400
            headerWidth: 120
        }
    }
    Component {
        id: blockComponent
        Rectangle {
            objectName: "block"
            width: 100
        }
    }

    TestCase {
        name: "SectionCard"
        when: windowShown

        function test_content_data() {
            return [
                { tag: "empty", heights: [] },
                { tag: "one", heights: [40] },
                { tag: "three", heights: [20, 30, 50] }
            ];
        }

        function test_content(data) {
            const card = createTemporaryObject(cardComponent, root);
            const bare = card.implicitHeight;
            let total = 0;
            for (const h of data.heights) {
                const block = createTemporaryObject(blockComponent, card, { height: h });
                card.content.push(block);
                total += h;
            }
            compare(card.content.length, data.heights.length);
            // An empty body takes no room, so the gap above it only comes with content.
            tryCompare(card, "implicitHeight", total > 0 ? bare + 16 + total : bare);
            if (data.heights.length > 0) {
                const block = card.content[0];
                verify(block.mapToItem(card, 0, 0).y >= 24 + 20);
            }
            compare(card.children[1].children[0].children[1].width, 120);
        }
    }
}
