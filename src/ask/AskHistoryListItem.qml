import QtQuick
import Vesko.Ask.Widgets
import Vesko.Ask
import Vesko.Design
import Vesko.Store

// One entry of the history list: an age group's title, or a saved chat wired to the models.
Item {
    id: root

    required property WorkspaceStore store
    required property AskVeskoTabModel tabModel
    required property AskHistoryModel history
    required property string kind
    required property string rowId
    required property string title
    required property string timeLabel
    required property string preview

    readonly property bool isSection: root.kind === "section"

    implicitHeight: root.isSection ? sectionTitle.implicitHeight : row.implicitHeight
    height: implicitHeight

    Text {
        id: sectionTitle
        visible: root.isSection
        width: root.width
        topPadding: 14
        bottomPadding: 6
        leftPadding: 12
        rightPadding: 12
        text: root.isSection ? root.title : ""
        textFormat: Text.PlainText
        font: {
            const face = Theme.variableFont("Inter-Regular", 11.5, 600, 14)
            face.letterSpacing = 0.23
            return face
        }
        color: Theme.neutral500
        Accessible.role: Accessible.Heading
        Accessible.name: text
    }

    AskHistoryRow {
        id: row
        visible: !root.isSection
        enabled: !root.isSection
        width: root.width
        conversationId: root.rowId
        title: root.title
        timeLabel: root.timeLabel
        preview: root.preview
        isActive: !root.isSection && root.tabModel.conversationId === root.rowId
        isMenuOpen: !root.isSection && root.history.menuId === root.rowId
        isRenaming: !root.isSection && root.history.renamingId === root.rowId
        renameText: root.history.renameText
        onMenuToggled: open => {
            if (open)
                root.history.menuId = root.rowId
            else if (root.history.menuId === root.rowId)
                root.history.menuId = ""
        }
        onRenameEdited: text => root.history.renameText = text
        onOpenRequested: root.tabModel.openConversation(root.rowId, root.store)
        onRenameRequested: root.history.beginRename(root.rowId)
        onCommitRequested: root.history.commitRename(root.store)
        onDeleteRequested: root.history.deleteConversation(root.rowId, root.store)
    }
}
