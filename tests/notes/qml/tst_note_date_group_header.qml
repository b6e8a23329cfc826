import QtQuick
import QtTest
import Vesko.Notes

// The header of a day in the notes list: a heading named by its day and count, both shown as
// plain text.
Item {
    id: root
    width: 300
    height: 100

    Component {
        id: headerComponent
        NoteDateGroupHeader {
            width: root.width
        }
    }

    TestCase {
        name: "NoteDateGroupHeader"
        when: windowShown

        function test_shows_data() {
            return [
                { tag: "today", title: "TODAY", count: 1 },
                { tag: "a weekday", title: "WEDNESDAY, MARCH 4", count: 12 },
                { tag: "markup", title: "<b>MARCH</b>", count: 0 }
            ];
        }

        function test_shows(data) {
            const header = createTemporaryObject(headerComponent, root,
                                                 { title: data.title, count: data.count });
            compare(header.Accessible.role, Accessible.Heading);
            compare(header.Accessible.name, data.title + ", " + data.count);
            const title = findChild(header, "dayTitle");
            compare(title.text, data.title);
            compare(title.textFormat, Text.PlainText);
            compare(title.elide, Text.ElideRight);
            const count = findChild(header, "dayCount");
            compare(count.text, String(data.count));
            compare(count.textFormat, Text.PlainText);
            verify(header.height > 0);
        }

        function test_long_title_leaves_room_for_the_count() {
            const header = createTemporaryObject(headerComponent, root,
                                                 { title: "A VERY LONG DAY LABEL ".repeat(8), count: 7 });
            const title = findChild(header, "dayTitle");
            const count = findChild(header, "dayCount");
            verify(title.truncated);
            const countLeft = count.mapToItem(header, 0, 0).x;
            verify(title.x + title.width <= countLeft, "the title stops before the count");
        }
    }
}
