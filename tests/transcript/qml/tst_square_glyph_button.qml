import QtQuick
import QtTest
import Vesko.Design
import Vesko.Transcript

Item {
    id: root
    width: 200
    height: 120

    Component {
        id: buttonComponent
        SquareGlyphButton {
            x: 40
            y: 40
            glyph: "\u2713"
            glyphSize: 12
            foreground: Theme.white
            fill: Theme.accent
            hoverFill: Theme.token("accentHover")
            helpText: "Save"
            Accessible.name: "Save"
        }
    }

    Component {
        id: spyComponent
        SignalSpy { signalName: "clicked" }
    }

    TestCase {
        name: "SquareGlyphButton"
        when: windowShown

        function test_hover_changes_the_fill_and_the_glyph_as_asked_data() {
            return [
                { tag: "fill only", hoverForeground: null, glyphAfter: "white" },
                { tag: "fill and glyph", hoverForeground: "ink", glyphAfter: "ink" }
            ];
        }

        function test_hover_changes_the_fill_and_the_glyph_as_asked(data) {
            const props = {};
            if (data.hoverForeground)
                props.hoverForeground = Theme[data.hoverForeground];
            const button = createTemporaryObject(buttonComponent, root, props);
            const background = findChild(button, "glyphBackground");
            const glyph = findChild(button, "glyph");
            compare(background.color, Theme.accent);
            compare(glyph.color, Theme.white);
            compare(background.border.width, 0);
            mouseMove(button, 11, 11);
            tryCompare(background, "color", Theme.token("accentHover"));
            tryCompare(glyph, "color", Theme[data.glyphAfter]);
            compare(glyph.textFormat, Text.PlainText);
            compare(button.width, 22);
        }

        function test_a_border_shows_only_when_given() {
            const button = createTemporaryObject(buttonComponent, root, { border: Theme.neutral200 });
            compare(findChild(button, "glyphBackground").border.width, 1);
        }

        function test_click_and_return_activate_data() {
            return [{ tag: "click", key: false }, { tag: "return", key: true }];
        }

        function test_click_and_return_activate(data) {
            const button = createTemporaryObject(buttonComponent, root);
            const spy = createTemporaryObject(spyComponent, root, { target: button });
            if (data.key) {
                button.forceActiveFocus();
                keyClick(Qt.Key_Return);
            } else {
                mouseClick(button);
            }
            compare(spy.count, 1);
            compare(button.Accessible.name, "Save");
        }
    }
}
