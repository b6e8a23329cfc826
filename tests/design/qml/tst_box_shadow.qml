import QtQuick
import QtTest
import Vesko.Design

Item {
    id: stage
    width: 400
    height: 300

    Item {
        id: holder
        anchors.fill: parent
    }

    TestCase {
        name: "BoxShadow"
        when: windowShown

        Component {
            id: shadowComponent
            BoxShadow {
                caster: Qt.rect(20, 30, 100, 40)
                tint: Theme.shadowTint(0x000000, 0.2)
                corner: 8
                deviation: 2
                reach: 4
            }
        }

        Component {
            id: stackComponent
            ShadowStack {
                id: sizedStack
                x: 40
                y: 50
                width: 200
                height: 120
                layers: [{ color: Theme.shadowTint(0x000000, 0.2), radius: 12, x: 0, y: 6 },
                         { color: Theme.shadowTint(0x000000, 0.1), radius: 2, x: 0, y: 1 }]

                Rectangle {
                    width: sizedStack.width
                    height: sizedStack.height
                    radius: 10
                    color: "white"
                    border.width: 1
                    border.color: Qt.rgba(0, 0, 0, 0.1)
                }
            }
        }

        function init() {
            holder.opacity = 1;
        }

        function test_spreadsByItsReachAroundTheCaster() {
            const shadow = createTemporaryObject(shadowComponent, stage);
            compare(Qt.rect(shadow.x, shadow.y, shadow.width, shadow.height), Qt.rect(16, 26, 108, 48));
            compare(shadow.shape, Qt.rect(4, 4, 100, 40));
            compare(shadow.area, Qt.size(108, 48));
            verify(shadow.visible);
        }

        function test_nothingToDraw_data() {
            return [
                { tag: "clear tint", changes: { tint: "transparent" } },
                { tag: "clear surface", changes: { surfaceAlpha: 0 } },
                { tag: "no width", changes: { caster: Qt.rect(20, 30, 0, 40) } },
                { tag: "no height", changes: { caster: Qt.rect(20, 30, 100, 0) } },
            ];
        }

        function test_nothingToDraw(data) {
            const shadow = createTemporaryObject(shadowComponent, stage, data.changes);
            verify(!shadow.visible);
        }

        function test_leavesOutWhatIsCovered() {
            const shadow = createTemporaryObject(shadowComponent, stage,
                                                 { covered: Qt.rect(30, 35, 80, 30) });
            const ring = findChild(shadow, "shadowRing");
            compare(ring.hole, Qt.rect(14, 9, 80, 30), "in the shadow's own coordinates");
            verify(ring.holeLeftOut);

            shadow.covered = Qt.rect(0, 0, 0, 0);
            verify(!ring.holeLeftOut, "nothing covered: drawn whole");
        }

        // A translucent surface over its shadow lets it through, however the fade comes.
        function test_drawnWholeWhileFaded_data() {
            return [
                { tag: "the shadow", target: "shadow" },
                { tag: "an ancestor", target: "holder" },
            ];
        }

        function test_drawnWholeWhileFaded(data) {
            const shadow = createTemporaryObject(shadowComponent, holder,
                                                 { covered: Qt.rect(30, 35, 80, 30) });
            const ring = findChild(shadow, "shadowRing");
            const faded = data.target === "shadow" ? shadow : holder;
            faded.opacity = 0.5;
            verify(!ring.holeLeftOut);
            faded.opacity = 1;
            verify(ring.holeLeftOut);
        }

        function test_movedUnderAFadedParent() {
            const shadow = createTemporaryObject(shadowComponent, stage,
                                                 { covered: Qt.rect(30, 35, 80, 30) });
            const ring = findChild(shadow, "shadowRing");
            holder.opacity = 0.5;
            verify(ring.holeLeftOut);
            shadow.parent = holder;
            verify(!ring.holeLeftOut);
            shadow.parent = stage;
            verify(ring.holeLeftOut);
        }

        function test_stackLeavesOutWhatItsSurfaceHides_data() {
            return [
                { tag: "wide", width: 200, height: 120, radius: 10, covered: Qt.rect(11, 2, 178, 116) },
                { tag: "tall", width: 120, height: 200, radius: 10, covered: Qt.rect(2, 11, 116, 178) },
                { tag: "a pill, between its round ends", width: 200, height: 120, radius: 60,
                  covered: Qt.rect(61, 2, 78, 116) }
            ];
        }

        // Each layer leaves out what a plain opaque surface hides: clear of its rounded corners
        // (radius + 1) in one direction and of its border (1 + 1) in the other, the larger of the
        // two bands, in the layer's coordinates.
        function test_stackLeavesOutWhatItsSurfaceHides(data) {
            const stack = createTemporaryObject(stackComponent, stage,
                                                { width: data.width, height: data.height });
            stack.children[stack.children.length - 1].children[0].radius = data.radius;
            const shadows = [];
            for (let i = 0; i < stack.children.length; ++i) {
                if (stack.children[i].caster !== undefined)
                    shadows.push(stack.children[i]);
            }
            compare(shadows.length, 2);
            for (const shadow of shadows) {
                compare(shadow.covered, data.covered);
                const ring = findChild(shadow, "shadowRing");
                compare(ring.hole, Qt.rect(data.covered.x - shadow.x, data.covered.y - shadow.y,
                                           data.covered.width, data.covered.height));
                verify(ring.holeLeftOut);
            }
        }

        function test_stackDrawsWholeUnderASurfaceThatMayLetItThrough_data() {
            return [
                { tag: "translucent colour", changes: { color: Qt.rgba(1, 1, 1, 0.96) } },
                { tag: "faded surface", changes: { opacity: 0.9 } },
                { tag: "scaled", changes: { scale: 0.9 } },
                { tag: "rotated", changes: { rotation: 3 } },
                { tag: "hidden", changes: { visible: false } },
                { tag: "a circle: corners meet both ways", changes: { width: 120, radius: 60 } },
            ];
        }

        function test_stackDrawsWholeUnderASurfaceThatMayLetItThrough(data) {
            const stack = createTemporaryObject(stackComponent, stage);
            const surface = stack.children[stack.children.length - 1].children[0];
            for (const key in data.changes)
                surface[key] = data.changes[key];
            const ring = findChild(stack, "shadowRing");
            verify(ring);
            verify(!ring.holeLeftOut);
        }
    }
}
