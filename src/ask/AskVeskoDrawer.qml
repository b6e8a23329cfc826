import QtQuick
import Vesko.Ask
import Vesko.Store

// The Ask drawer over the selected note: the panel of the store's one drawer chat, which outlives
// the drawer being closed.
Item {
    id: root

    required property WorkspaceStore store
    readonly property AskVeskoDrawerModel model: AskVeskoDrawerRegistry.model(root.store)

    implicitWidth: 359

    AskVeskoDrawerPanel {
        anchors.fill: parent
        store: root.store
        model: root.model
    }
}
