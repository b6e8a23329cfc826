import QtQuick
import QtTest
import Vesko.Design

Item {
    id: stage
    width: 400
    height: 300

    TestCase {
        name: "WindowFrameReader"
        when: windowShown

        Component {
            id: frameComponent
            Item {
                x: 10
                y: 20
                width: 50
                height: 40
                property alias reader: reader
                property var frames: []
                WindowFrameReader {
                    id: reader
                    anchors.fill: parent
                    onChange: frame => parent.frames.push(frame)
                }
            }
        }

        function test_frameReaderReportsMovesOnly() {
            const holder = createTemporaryObject(frameComponent, stage);
            waitForRendering(holder);
            compare(holder.frames.length, 1);
            compare(holder.reader.frame, Qt.rect(10, 20, 50, 40));
            wait(50);
            compare(holder.frames.length, 1, "a still view reports once");
            holder.x = 30;
            tryCompare(holder.reader, "frame", Qt.rect(30, 20, 50, 40));
            holder.width = 60;
            tryCompare(holder.reader, "frame", Qt.rect(30, 20, 60, 40));
            compare(holder.frames.length, 3);
        }
    }
}
