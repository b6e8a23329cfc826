import QtQuick
import QtQuick.Controls
import QtQuick.Dialogs
import Vesko.Design
import Vesko.Notes
import Vesko.Store

// The bar above the Notes tab: the search trigger, then the save indicator, Share, copy, the more
// menu (copy text, export, audio, delete) and "Ask Vesko". Every action is on the selected note.
Item {
    id: root

    required property WorkspaceStore store

    property bool isMoreOpen: false
    // The question asked before a save replaces a file.
    readonly property alias replaceConfirm: replaceConfirm

    implicitHeight: 52
    height: 52
    z: 10

    NotesTopBarModel {
        id: bar
        store: root.store
        onAudioReady: name => {
            audioDialog.currentFolder = bar.suggestedFolderUrl();
            audioDialog.open();
            bar.offerFileName(root, name);
        }
    }

    Rectangle {
        y: 0.5
        width: root.width
        height: 51
        color: Theme.paper
    }
    Rectangle {
        y: 0.5 + 50
        width: root.width
        height: 1
        color: Theme.border
    }

    // The search trigger.
    HoverButton {
        id: search
        objectName: "searchTrigger"
        x: 16
        anchors.verticalCenter: parent.verticalCenter
        width: 280
        height: 34
        activeFocusOnTab: true
        onClicked: bar.openSearch()
        Accessible.name: qsTr("Search notes")
        Keys.onSpacePressed: bar.openSearch()
        Keys.onReturnPressed: bar.openSearch()

        // 1 under the pointer, 0 away from it, eased on the quick curve.
        property real hoverLevel: search.hovered ? 1 : 0

        Behavior on hoverLevel {
            NumberAnimation {
                duration: Theme.quickEaseDuration
                easing.type: Easing.Bezier
                easing.bezierCurve: Theme.quickEaseCurve
            }
        }

        Rectangle {
            anchors.fill: parent
            radius: 8
            color: Theme.borderTint(0x000000, 0.032 + 0.023 * search.hoverLevel)
            border.width: 1
            border.color: Theme.borderTint(0x000000, 0.05 + 0.03 * search.hoverLevel)
        }
        VeskoIcon {
            id: searchIcon
            x: 12
            anchors.verticalCenter: parent.verticalCenter
            name: "search"
            size: 15
            lineWidth: 2
            roundCaps: true
            color: Qt.tint(Theme.inkStoneFaint, Qt.alpha(Theme.neutral600, search.hoverLevel))
            Accessible.ignored: true
        }
        Text {
            x: searchIcon.x + 15 + 10
            anchors.verticalCenter: parent.verticalCenter
            text: qsTr("Search notes...")
            textFormat: Text.PlainText
            font: Theme.systemFont(13, 400)
            color: Qt.tint(Theme.inkStone, Qt.alpha(Theme.neutral700, search.hoverLevel))
            Accessible.ignored: true
        }
        Row {
            x: parent.width - 12 - width
            anchors.verticalCenter: parent.verticalCenter
            spacing: 2
            Accessible.ignored: true

            Repeater {
                // Ctrl stands for the command key here.
                model: ["Ctrl", "K"]
                PlainKeycap {
                    required property string modelData
                    text: modelData
                    font: Theme.systemFont(11, Theme.fontWeight(500))
                    foreground: Qt.tint(Theme.inkStoneSoft, Qt.alpha(Theme.neutral600, search.hoverLevel))
                    background: Theme.borderTint(0x000000, 0.035 + 0.015 * search.hoverLevel)
                    border: Theme.borderTint(0x000000, 0.05 + 0.03 * search.hoverLevel)
                    horizontalPadding: 4
                    verticalPadding: 1
                }
            }
        }
        HoverHelp {
            helpText: qsTr("Search notes (Ctrl+K)")
            shown: search.hovered
        }
    }

    // The trailing group; the recording chip's place stays empty for now.
    Row {
        id: trailing
        x: root.width - 16 - width
        anchors.verticalCenter: parent.verticalCenter
        spacing: 8

        SaveIndicator {
            objectName: "saveIndicator"
            anchors.verticalCenter: parent.verticalCenter
            store: root.store
        }

        HoverButton {
            id: share
            objectName: "shareButton"
            anchors.verticalCenter: parent.verticalCenter
            width: shareRow.implicitWidth + 24
            height: shareRow.implicitHeight + 10
            enabled: bar.hasNote
            activeFocusOnTab: true
            onClicked: bar.share()
            Accessible.name: qsTr("Share")
            Accessible.description: qsTr("Share note link")
            Keys.onSpacePressed: bar.share()
            Keys.onReturnPressed: bar.share()

            ShadowStack {
                anchors.fill: parent
                layers: [{ color: Theme.shadowTint(0x000000, 0.02), radius: 1, x: 0, y: 1 }]

                // A disabled Share shows no hover.
                Rectangle {
                    width: share.width
                    height: share.height
                    radius: 6
                    color: share.lit ? Theme.surfaceSubtle : Theme.surface
                    border.width: 1
                    border.color: share.lit ? Theme.toolbarBorderHover : Theme.toolbarBorder

                    Behavior on color { ColorAnimation { duration: Theme.quickEaseDuration; easing.type: Easing.Bezier; easing.bezierCurve: Theme.quickEaseCurve } }
                    Behavior on border.color { ColorAnimation { duration: Theme.quickEaseDuration; easing.type: Easing.Bezier; easing.bezierCurve: Theme.quickEaseCurve } }
                }
            }
            Row {
                id: shareRow
                anchors.centerIn: parent
                spacing: 6
                VeskoIcon {
                    anchors.verticalCenter: parent.verticalCenter
                    name: "share"
                    size: 14
                    lineWidth: 2
                    roundCaps: true
                    color: Theme.ink
                    Accessible.ignored: true
                }
                Text {
                    anchors.verticalCenter: parent.verticalCenter
                    text: qsTr("Share")
                    textFormat: Text.PlainText
                    font: Theme.systemFont(13, Theme.fontWeight(500))
                    color: Theme.ink
                }
            }
            HoverHelp {
                helpText: qsTr("Share note link")
                shown: share.lit
            }
        }

        HeaderIconButton {
            objectName: "copyButton"
            anchors.verticalCenter: parent.verticalCenter
            iconName: "copy"
            roundCaps: true
            help: qsTr("Copy note as Markdown")
            onClicked: bar.copyMarkdown()
            Accessible.name: qsTr("Copy note in Markdown format")
        }

        HeaderIconButton {
            id: more
            objectName: "moreButton"
            anchors.verticalCenter: parent.verticalCenter
            iconName: "moreHorizontal"
            roundCaps: false
            help: qsTr("More actions")
            // Raised above its neighbours while its menu stands.
            raised: root.isMoreOpen
            onClicked: root.isMoreOpen = !root.isMoreOpen
            Accessible.name: qsTr("More actions")

            FloatingMenuModifier {
                id: moreMenu
                alignment: Qt.AlignBottom | Qt.AlignRight
                anchor: Qt.point(1, 0)
                offset: Qt.size(0, 6)
                closesOnEscape: true
                menu: moreMenuComponent
                onDismissed: root.isMoreOpen = false
            }
            Binding {
                target: moreMenu
                property: "isPresented"
                value: root.isMoreOpen
            }
        }

        Rectangle {
            anchors.verticalCenter: parent.verticalCenter
            width: 1 + 8
            height: 18
            color: Theme.token("clear")
            Rectangle {
                x: 4
                width: 1
                height: 18
                color: Theme.toolbarSeparator
            }
            Accessible.ignored: true
        }

        HoverButton {
            id: ask
            objectName: "askButton"
            anchors.verticalCenter: parent.verticalCenter
            width: askRow.implicitWidth + 20
            height: askRow.implicitHeight + 12
            activeFocusOnTab: true
            onClicked: bar.toggleAsk()
            Accessible.name: qsTr("Ask Vesko")
            Accessible.checkable: true
            Accessible.checked: root.store.isAskDrawerOpen
            Keys.onSpacePressed: bar.toggleAsk()
            Keys.onReturnPressed: bar.toggleAsk()

            Rectangle {
                anchors.fill: parent
                radius: 6
                color: Theme.borderTint(0x000000, ask.hovered || root.store.isAskDrawerOpen ? 0.05 : 0)

                Behavior on color { ColorAnimation { duration: Theme.quickEaseDuration; easing.type: Easing.Bezier; easing.bezierCurve: Theme.quickEaseCurve } }
            }
            Row {
                id: askRow
                anchors.centerIn: parent
                spacing: 6
                VeskoIcon {
                    anchors.verticalCenter: parent.verticalCenter
                    name: "sparkle4"
                    size: 15
                    lineWidth: 2
                    roundCaps: true
                    color: Theme.ink
                    Accessible.ignored: true
                }
                Text {
                    anchors.verticalCenter: parent.verticalCenter
                    text: qsTr("Ask Vesko")
                    textFormat: Text.PlainText
                    font: Theme.systemFont(13.5, Theme.fontWeight(600))
                    color: Theme.ink
                }
            }
        }
    }

    Component {
        id: moreMenuComponent

        Item {
            implicitWidth: Math.max(220, menuColumn.implicitWidth) + 10
            implicitHeight: menuColumn.implicitHeight + 10

            ShadowStack {
                anchors.fill: parent
                layers: [
                    { color: Theme.shadowTint(0x000000, 0.07), radius: 12.5, x: 0, y: 10 },
                    { color: Theme.shadowTint(0x000000, 0.04), radius: 3, x: 0, y: 4 }
                ]
                Rectangle {
                    width: parent.width
                    height: parent.height
                    radius: 10
                    color: Theme.surfaceRaised
                    border.width: 1
                    border.color: Theme.border
                }
            }

            Column {
                id: menuColumn
                x: 5
                y: 5
                width: Math.max(220, implicitWidth)
                spacing: 2

                Repeater {
                    model: [
                        { name: "copyMarkdown", icon: "copy", title: qsTr("Copy note as Markdown") },
                        { name: "copyText", icon: "alignRightLines", title: qsTr("Copy summary text") },
                        { name: "exportMarkdown", icon: "download", title: qsTr("Download as Markdown") },
                        { name: "downloadAudio", icon: "download", title: qsTr("Download audio source") }
                    ]
                    MenuRow {
                        required property var modelData
                        objectName: modelData.name
                        width: 220
                        iconName: modelData.icon
                        title: modelData.title
                        titleFont: Theme.systemFont(13.5, Theme.fontWeight(450))
                        iconSize: 15
                        spacing: 10
                        topPadding: 8
                        bottomPadding: 8
                        leftPadding: 12
                        rightPadding: 12
                        radius: 6
                        onClicked: root.runMenuRow(modelData.name)
                    }
                }
                Item {
                    width: 220
                    height: 9
                    Rectangle {
                        y: 4
                        width: parent.width
                        height: 1
                        color: Theme.divider
                    }
                }
                MenuRow {
                    objectName: "deleteNote"
                    width: 220
                    iconName: "trash"
                    title: qsTr("Delete note")
                    danger: true
                    titleFont: Theme.systemFont(13.5, Theme.fontWeight(450))
                    iconSize: 15
                    spacing: 10
                    topPadding: 8
                    bottomPadding: 8
                    leftPadding: 12
                    rightPadding: 12
                    radius: 6
                    onClicked: root.runMenuRow("deleteNote")
                }
            }
        }
    }

    // Every row closes the menu before it acts.
    function runMenuRow(name) {
        root.isMoreOpen = false;
        if (name === "copyMarkdown")
            bar.copyMarkdown();
        else if (name === "copyText")
            bar.copySummaryText();
        else if (name === "exportMarkdown") {
            if (bar.hasNote) {
                bar.beginMarkdownExport();
                exportDialog.currentFolder = bar.suggestedFolderUrl();
                exportDialog.open();
                bar.offerFileName(root, bar.exportFileName);
            }
        } else if (name === "downloadAudio")
            bar.downloadAudio();
        else if (name === "deleteNote")
            bar.deleteNote();
    }

    FileDialog {
        id: exportDialog
        objectName: "exportDialog"
        // Without a platform panel Qt Quick draws one in this window, which it must be told of.
        parentWindow: root.Window.window
        title: qsTr("Download as Markdown")
        fileMode: FileDialog.SaveFile
        acceptLabel: qsTr("Save")
        defaultSuffix: "md"
        nameFilters: [qsTr("Markdown (*.md)")]
        onAccepted: root.saveAfterAsking(exportDialog.selectedFile, "markdown")
        onRejected: bar.cancelMarkdownExport()
    }

    FileDialog {
        id: audioDialog
        objectName: "audioDialog"
        parentWindow: root.Window.window
        title: qsTr("Download audio source")
        fileMode: FileDialog.SaveFile
        acceptLabel: qsTr("Save")
        onAccepted: root.saveAfterAsking(audioDialog.selectedFile, "audio")
        onRejected: bar.discardDownloadedAudio()
    }

    // The panel Qt Quick draws replaces a file without a word: the user is asked here first.
    function saveAfterAsking(fileUrl, kind) {
        if (!bar.replacesFile(fileUrl)) {
            root.save(fileUrl, kind);
            return;
        }
        replaceConfirm.fileUrl = fileUrl;
        replaceConfirm.kind = kind;
        replaceConfirm.open();
    }

    function save(fileUrl, kind) {
        if (kind === "markdown")
            bar.exportMarkdown(fileUrl);
        else
            bar.saveDownloadedAudio(fileUrl);
    }

    Popup {
        id: replaceConfirm
        objectName: "replaceConfirm"

        property url fileUrl
        property string kind

        parent: Overlay.overlay
        anchors.centerIn: parent
        width: 380
        modal: true
        padding: 20
        closePolicy: Popup.CloseOnEscape
        onClosed: {
            if (!replaceConfirm.chosen) {
                if (replaceConfirm.kind === "markdown")
                    bar.cancelMarkdownExport();
                else
                    bar.discardDownloadedAudio();
            }
            replaceConfirm.chosen = false;
        }
        property bool chosen: false

        background: Rectangle {
            radius: 12
            color: Theme.surface
            border.width: 1
            border.color: Theme.border
        }

        contentItem: Column {
            spacing: 14

            VeskoText {
                width: replaceConfirm.availableWidth
                wrapMode: Text.Wrap
                textStyle: VeskoText.DialogTitle
                text: qsTr("Replace \u201c%1\u201d?").arg(bar.fileNameOf(replaceConfirm.fileUrl))
            }
            VeskoText {
                width: replaceConfirm.availableWidth
                wrapMode: Text.Wrap
                textStyle: VeskoText.DialogBody
                text: qsTr("A file with this name already exists in that folder. Replacing it overwrites its contents.")
            }
            Row {
                anchors.right: parent.right
                spacing: 8

                VeskoButton {
                    objectName: "keepFileButton"
                    text: qsTr("Cancel")
                    onClicked: replaceConfirm.close()
                }
                VeskoButton {
                    objectName: "replaceFileButton"
                    variant: VeskoButton.Danger
                    text: qsTr("Replace")
                    onClicked: {
                        replaceConfirm.chosen = true;
                        replaceConfirm.close();
                        root.save(replaceConfirm.fileUrl, replaceConfirm.kind);
                    }
                }
            }
        }
    }
}
