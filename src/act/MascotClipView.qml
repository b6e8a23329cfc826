import QtQuick
import QtMultimedia
import Vesko.Act

// One state's clip: its poster, and the looping, silent video over it, doing what the mascot's
// player says: shown or not (with the player's fade), playing or paused, started over.
Item {
    id: root

    required property MascotClip mascotClip

    objectName: "clip-" + root.mascotClip.name
    opacity: root.mascotClip.shown ? 1 : 0

    function sync() {
        fade.stop()
        const target = root.mascotClip.shown ? 1 : 0
        if (root.mascotClip.fadeDuration > 0 && root.opacity !== target) {
            fade.duration = root.mascotClip.fadeDuration
            fade.to = target
            fade.start()
        } else {
            root.opacity = target
        }
        if (!root.mascotClip.hasVideo)
            return
        if (root.mascotClip.playing)
            media.play()
        else
            media.pause()
    }

    Connections {
        target: root.mascotClip
        function onChanged() { root.sync() }
        function onRestartRequested() { media.setPosition(0) }
    }

    Component.onCompleted: root.sync()
    // The pipeline must be stopped before the video output goes: otherwise the output's sink,
    // taken down first, relinks a live pipeline and corrupts the heap.
    Component.onDestruction: {
        fade.stop()
        media.stop()
        media.source = ""
    }

    NumberAnimation {
        id: fade
        target: root
        property: "opacity"
        // The system's ease-in-ease-out.
        easing.type: Easing.Bezier
        easing.bezierCurve: [0.42, 0, 0.58, 1, 1, 1]
    }

    Image {
        objectName: "poster"
        anchors.fill: parent
        source: root.mascotClip.posterSource
        sourceSize: Qt.size(root.width * 2, root.height * 2)
        fillMode: Image.PreserveAspectCrop
        asynchronous: false
        smooth: true
    }

    VideoOutput {
        id: video
        objectName: "video"
        anchors.fill: parent
        fillMode: VideoOutput.PreserveAspectCrop
        visible: root.mascotClip.videoVisible
    }

    // No audio output: the clips are silent.
    MediaPlayer {
        id: media
        objectName: "media"
        source: root.mascotClip.videoSource
        loops: MediaPlayer.Infinite
        videoOutput: video
    }
}
