import QtQuick
import Vesko.Ask
import Vesko.Act
import Vesko.Ask.Widgets
import Vesko.Design
import Vesko.Dictation
import Vesko.Store

// The Act side of the Ask tab until the thread screen lands: its header (the mode toggle, the
// mascot and its status pill) over a real Act thread, which runs while this is shown and stops
// when it is hidden, above a plain card. Each instance holds a new thread.
Item {
    id: root

    required property WorkspaceStore store
    required property DictationController dictation
    required property bool compact
    required property Component toggle
    readonly property ActThreadModel thread: session.model
    readonly property bool shown: root.visible && root.opacity > 0

    ActThreadSession {
        id: session
    }

    function follow() {
        if (root.shown)
            root.thread.start(root.store)
        else
            root.thread.stop()
    }
    onShownChanged: root.follow()
    Component.onCompleted: root.follow()
    Component.onDestruction: root.thread.stop()

    Connections {
        target: Qt.application
        function onStateChanged() {
            if (Qt.application.state === Qt.ApplicationActive && root.shown)
                root.thread.refresh()
        }
    }

    Rectangle {
        anchors.fill: parent
        color: Theme.paper
    }

    Item {
        id: header
        objectName: "actHeader"
        width: parent.width
        height: root.compact ? 56 : 64

        Loader {
            x: root.compact ? 16 : 24
            anchors.verticalCenter: parent.verticalCenter
            sourceComponent: root.toggle
        }
        Row {
            anchors.centerIn: parent
            spacing: 8

            VeskoMascotView {
                anchors.verticalCenter: parent.verticalCenter
                mascotState: root.thread.mascotState
                size: 36
            }
            MascotStatusPill {
                objectName: "mascotPill"
                anchors.verticalCenter: parent.verticalCenter
                mascotState: root.thread.mascotState
            }
        }
    }

    Rectangle {
        objectName: "actPlaceholderCard"
        anchors.centerIn: parent
        width: Math.min(parent.width - 48, 420)
        height: 120
        radius: 14
        color: Theme.surface
        border.width: 1
        border.color: Theme.border

        Text {
            anchors.centerIn: parent
            width: parent.width - 48
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            text: qsTr("The Act thread will appear here.")
            textFormat: Text.PlainText
            font: Theme.variableFont("Inter-Regular", 14, 500, 14)
            color: Theme.neutral500
            Accessible.role: Accessible.StaticText
            Accessible.name: text
        }
    }

    Loader {
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.bottom: parent.bottom
        anchors.bottomMargin: 24
        active: root.thread.toast !== ""
        sourceComponent: AskTabToast {
            text: root.thread.toast
            isError: root.thread.toastIsError
        }
    }
}
