import QtQuick
import QtTest
import Vesko.Design
import Vesko.Transcript

Item {
    id: root
    width: 100
    height: 100

    Component {
        id: glyphComponent
        SkipGlyph {
            x: 20
            y: 20
        }
    }

    TestCase {
        name: "SkipGlyph"
        when: windowShown

        function test_number_and_direction_data() {
            return [
                { tag: "back 15", seconds: 15, forward: false, scale: -1 },
                { tag: "forward 30", seconds: 30, forward: true, scale: 1 }
            ];
        }

        // The back arrow is the forward one mirrored; the number inside is never mirrored.
        function test_number_and_direction(data) {
            const glyph = createTemporaryObject(glyphComponent, root,
                                                { seconds: data.seconds, forward: data.forward });
            const number = findChild(glyph, "skipSeconds");
            compare(number.text, String(data.seconds));
            compare(number.textFormat, Text.PlainText);
            compare(findChild(glyph, "skipArrow").transform[0].xScale, data.scale);
            compare(glyph.Accessible.ignored, true);
        }

        // The arrow is drawn: some pixels of the glyph carry its colour.
        function test_the_arrow_is_drawn() {
            const glyph = createTemporaryObject(glyphComponent, root,
                                                { seconds: 15, forward: true, color: Theme.ink });
            waitForRendering(glyph);
            const image = grabImage(glyph);
            const background = image.pixel(0, 0);
            let inked = 0;
            for (let x = 0; x < image.width; ++x)
                for (let y = 0; y < image.height; ++y) {
                    const p = image.pixel(x, y);
                    if (Math.abs(p.r - background.r) + Math.abs(p.g - background.g)
                            + Math.abs(p.b - background.b) > 0.5)
                        ++inked;
                }
            verify(inked > 20, "inked pixels: " + inked);
        }
    }
}
