import QtQuick
import QtQuick.Layouts
import Vesko.Ask
import Vesko.Design
import Vesko.Store

// The drawer's column: header, the note it answers about, the conversation and the composer. It
// starts a fresh chat when another note was chosen since it last showed, and stops dictation
// when it goes.
Rectangle {
    id: root

    required property WorkspaceStore store
    required property AskVeskoDrawerModel model

    color: Theme.surface
    Accessible.role: Accessible.Pane
    Accessible.name: qsTr("Ask Vesko AI Assistant")

    // The panel and its edge line cast one soft shadow over the notes beside them.
    BoxShadow {
        caster: Qt.rect(-1 - 6, 0, root.width + 1, root.height)
        tint: Theme.shadowTint(0x000000, 0.05)
        blur: 12
        z: -1
    }

    // The edge line stands just outside the panel, which keeps its whole width for its content.
    Rectangle {
        x: -1
        width: 1
        height: parent.height
        color: Theme.border
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        DrawerHeader {
            Layout.fillWidth: true
            store: root.store
            model: root.model
        }
        DrawerContextLine {
            Layout.fillWidth: true
            model: root.model
        }
        AskVeskoDrawerMessages {
            Layout.fillWidth: true
            Layout.fillHeight: true
            store: root.store
            model: root.model
        }
        AskVeskoDrawerInput {
            Layout.fillWidth: true
            store: root.store
            model: root.model
        }
    }

    Component.onCompleted: root.model.checkEpoch(root.store)
    Component.onDestruction: root.model.chat.dictation.stop()

    Connections {
        target: root.store
        function onAskConversationEpochChanged() {
            root.model.checkEpoch(root.store)
        }
    }
}
