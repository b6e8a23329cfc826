import QtQuick
import QtTest
import Vesko.Design

Item {
    id: stage
    width: 400
    height: 300

    TestCase {
        name: "SkeletonBlock"
        when: windowShown

        Component {
            id: skeletonComponent
            Item {
                width: 300
                property alias free: free
                property alias fixed: fixed
                SkeletonBlock { id: free; height: 12 }
                SkeletonBlock { id: fixed; width: 120; height: 12 }
            }
        }

        function test_skeletonWidth() {
            const holder = createTemporaryObject(skeletonComponent, stage);
            compare(holder.free.width, 300);
            compare(holder.fixed.width, 120);
            holder.width = 200;
            compare(holder.free.width, 200);
            compare(holder.fixed.width, 120);
        }
    }
}
