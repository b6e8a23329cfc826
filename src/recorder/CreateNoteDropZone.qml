import QtQuick
import QtQuick.Shapes
import Vesko.Design
import Vesko.Recorder

// The import tab: a large button that opens the file panel, and a drop target for files. A drag
// that carries local files lights it blue; a drop imports the first file when it is audio and is
// taken and ignored otherwise; anything without a file (plain text) is refused.
HoverButton {
    id: root
    objectName: "createNoteDropZone"

    required property CreateNoteModel model

    property bool isDropTargeted: false
    readonly property bool isActive: root.lit || root.isDropTargeted

    radius: 16
    Accessible.name: "Upload audio file"
    Accessible.description: "MP3, WAV or WEBM, up to 25 MB"
    onClicked: root.model.pickAudioFile()

    Item {
        width: root.width
        implicitWidth: stack.implicitWidth + 40
        implicitHeight: stack.implicitHeight + 80

        Rectangle {
            objectName: "dropZoneFill"
            anchors.fill: parent
            radius: 16
            color: root.isActive ? Theme.token("blueSurface") : Theme.token("neutral50")
            Behavior on color { ColorAnimation { duration: Theme.motion(200); easing.type: Easing.Bezier; easing.bezierCurve: Theme.easeOutCurve } }
        }

        // The dashed 2-point border, drawn inside the edge.
        Shape {
            id: border
            objectName: "dropZoneBorder"
            anchors.fill: parent
            readonly property real r: 15
            readonly property real w: width - 1
            readonly property real h: height - 1
            property color strokeColour: root.isActive ? Theme.token("blueStatic") : Theme.token("gray300")
            Behavior on strokeColour { ColorAnimation { duration: Theme.motion(200); easing.type: Easing.Bezier; easing.bezierCurve: Theme.easeOutCurve } }

            ShapePath {
                strokeColor: border.strokeColour
                strokeWidth: 2
                fillColor: Theme.token("clear")
                strokeStyle: ShapePath.DashLine
                dashPattern: [3, 2.5]
                miterLimit: 10
                startX: 1 + border.r
                startY: 1
                PathLine { x: border.w - border.r; y: 1 }
                PathArc { x: border.w; y: 1 + border.r; radiusX: border.r; radiusY: border.r }
                PathLine { x: border.w; y: border.h - border.r }
                PathArc { x: border.w - border.r; y: border.h; radiusX: border.r; radiusY: border.r }
                PathLine { x: 1 + border.r; y: border.h }
                PathArc { x: 1; y: border.h - border.r; radiusX: border.r; radiusY: border.r }
                PathLine { x: 1; y: 1 + border.r }
                PathArc { x: 1 + border.r; y: 1; radiusX: border.r; radiusY: border.r }
            }
        }

        Column {
            id: stack
            anchors.centerIn: parent
            spacing: 12

            VeskoIcon {
                anchors.horizontalCenter: parent.horizontalCenter
                name: "cloudUpload"
                size: 40
                lineWidth: 2
                roundCaps: true
                color: Theme.token("blueStatic")
                Accessible.ignored: true
            }

            Column {
                anchors.horizontalCenter: parent.horizontalCenter
                topPadding: 2.28
                bottomPadding: 2.28
                spacing: 4.56

                Row {
                    anchors.horizontalCenter: parent.horizontalCenter

                    Text {
                        objectName: "clickToUpload"
                        text: "Click to upload"
                        textFormat: Text.PlainText
                        font: Theme.appFont("Satoshi-Bold", 15.2)
                        color: Theme.token("ink")
                        Accessible.ignored: true
                    }
                    Text {
                        text: " or drag and drop"
                        textFormat: Text.PlainText
                        font: Theme.appFont("Satoshi-Regular", 15.2)
                        color: Theme.token("gray600")
                        Accessible.ignored: true
                    }
                }

                Text {
                    objectName: "formats"
                    anchors.horizontalCenter: parent.horizontalCenter
                    text: "MP3, WAV, WEBM (max 25MB)"
                    textFormat: Text.PlainText
                    font: Theme.appFont("Satoshi-Regular", 15.2)
                    color: Theme.token("gray600")
                    Accessible.ignored: true
                }
            }
        }

        DropArea {
            objectName: "dropArea"
            anchors.fill: parent
            onEntered: drag => {
                const takes = drag.hasUrls && root.model.acceptsDrop(drag.urls)
                drag.accepted = takes
                root.isDropTargeted = takes
            }
            onExited: root.isDropTargeted = false
            onDropped: drop => {
                root.isDropTargeted = false
                if (drop.hasUrls && root.model.handleDrop(drop.urls))
                    drop.accept(Qt.CopyAction)
            }
        }
    }
}
