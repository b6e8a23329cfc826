import QtQuick
import Vesko.Design

// The way in of a panel or menu: when it first shows, `target` fades in from transparent, from
// `scale` to full size about its centre and from `offsetY` points (negative: above) to its place,
// on the curve (0.16, 1), (0.3, 1) over `duration` seconds. There is no way out: removing the
// panel removes it at once. Declare it inside the panel: ModalEntrance { target: panel }.
QtObject {
    id: root

    property Item target: null
    property real duration: 0.15
    property real scale: 1
    property real offsetY: 0
    property bool appeared: false

    readonly property Translate shift: Translate {}

    readonly property ParallelAnimation entrance: ParallelAnimation {
        NumberAnimation {
            target: root.target
            property: "opacity"
            from: 0
            to: 1
            duration: Theme.motion(root.duration * 1000)
            easing.type: Easing.Bezier
            easing.bezierCurve: Theme.entranceCurve
        }
        NumberAnimation {
            target: root.target
            property: "scale"
            from: root.scale
            to: 1
            duration: Theme.motion(root.duration * 1000)
            easing.type: Easing.Bezier
            easing.bezierCurve: Theme.entranceCurve
        }
        NumberAnimation {
            target: root.shift
            property: "y"
            from: root.offsetY
            to: 0
            duration: Theme.motion(root.duration * 1000)
            easing.type: Easing.Bezier
            easing.bezierCurve: Theme.entranceCurve
        }
    }

    function begin() {
        if (root.appeared || !root.target)
            return;
        const transforms = [];
        for (let i = 0; i < root.target.transform.length; ++i)
            transforms.push(root.target.transform[i]);
        transforms.push(root.shift);
        root.target.transform = transforms;
        root.target.opacity = 0;
        root.target.scale = root.scale;
        root.shift.y = root.offsetY;
        root.appeared = true;
        root.entrance.start();
    }

    Component.onCompleted: begin()
    onTargetChanged: begin()
}
