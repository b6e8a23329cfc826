import QtQuick
import Vesko.Design

// Waits until a bubble of the thread view rests where the view's registry has it. A right
// click is found by the frame the registry holds, and the menu is placed beside it; a list still
// following its end, or a row still coming in, moves the bubble away from both. `test` is the
// TestCase that waits.
QtObject {
    required property var test

    function sceneRect(item) {
        const p = item.mapToItem(null, 0, 0)
        return Qt.rect(p.x, p.y, item.width, item.height)
    }

    function waitUntilStill(view, bubble) {
        let row = bubble
        while (row.parent !== view.list.contentItem)
            row = row.parent
        const near = (a, b) => Math.abs(a - b) < 0.5
        test.tryVerify(() => {
            // A row comes in fading and rising together: at full opacity it is in its place.
            if (row.opacity !== 1 || view.list.moving || view.list.ListEndFollower.gliding)
                return false
            const at = sceneRect(bubble)
            const hit = view.registry.hitTestPoint(Qt.point(at.x + 20, at.y + at.height / 2))
            return hit !== undefined && hit.text === bubble.text && near(hit.frame.x, at.x)
                && near(hit.frame.y, at.y) && near(hit.frame.width, at.width)
                && near(hit.frame.height, at.height)
        }, 15000, "the bubble came to rest where the registry has it")
    }
}
