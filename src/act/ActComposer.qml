import QtQuick
import QtQuick.Controls
import QtQuick.Dialogs
import Vesko.Act
import Vesko.Ask.Widgets
import Vesko.Design
import Vesko.Dictation
import Vesko.Store

// Where the user writes to the agent: the reply bar, the attached notes, the tray of files, and
// the box with add, the text, dictate and send. Every action is one call of the thread model;
// the thread's key monitor gives Return its meaning.
Column {
    id: root

    required property ActThreadModel thread
    required property WorkspaceStore store
    property DictationController dictation: null
    property bool dropTargeted: false
    property bool reduceMotion: Theme.reduceMotion

    readonly property alias field: field
    readonly property bool fieldFocused: field.activeFocus
    readonly property bool dictating: root.dictation !== null && root.dictation.isDictating
    readonly property bool transcribing: root.dictation !== null && root.dictation.isTranscribing

    function focusField() {
        field.forceActiveFocus()
    }
    function send() {
        root.thread.turns.submit(root.dictation)
    }
    // Shift-Return: a line break in place of the selected text, as typing would, the caret after it.
    function breakLine() {
        const start = field.selectionStart
        field.remove(start, field.selectionEnd)
        field.insert(start, "\n")
        field.cursorPosition = start + 1
    }

    spacing: 8

    // The reply bar comes fading from 6 below its place and goes the same way.
    FadeSlot {
        objectName: "replySlot"
        width: root.width
        open: root.thread.composer.isReplying
        contentHeight: replyBar.implicitHeight
        offsetY: 6
        reduceMotion: root.reduceMotion

        ActReplyBar {
            id: replyBar
            objectName: "replyBar"
            width: parent.width
            quoteText: priv.quoteText
            quoteRole: priv.quoteRole
            onCancel: root.thread.composer.clearReply()
        }
    }

    ActFlowLayout {
        id: notesRow
        readonly property var notes: ActScreen.attachedNotes(root.store, root.thread.composer.attachedIds)
        visible: notes.length > 0
        x: 8
        spacing: 6
        maxWidth: root.width - 16

        Repeater {
            model: notesRow.notes

            Rectangle {
                id: chip
                required property var modelData
                implicitWidth: chipRow.implicitWidth + 14
                implicitHeight: 26
                radius: 13
                color: Qt.alpha(Theme.token("actAccent"), 0.1)
                // Above the next chip while its help shows.
                z: chipHelp.hovered ? 100 : 0

                // The whole title, which the chip may cut. Under the remove button, which takes
                // its clicks.
                SideTooltipModifier {
                    id: chipHelp
                    objectName: "noteChipHelp"
                    title: chip.modelData.title
                    tooltipEnabled: !removeNote.hovered
                }

                Row {
                    id: chipRow
                    x: 10
                    anchors.verticalCenter: parent.verticalCenter
                    spacing: 5

                    VeskoIcon {
                        anchors.verticalCenter: parent.verticalCenter
                        name: "fileTextLu"
                        size: 11
                        lineWidth: 2
                        roundCaps: true
                        color: Theme.neutral900
                    }

                    VeskoText {
                        anchors.verticalCenter: parent.verticalCenter
                        width: Math.min(210, implicitWidth)
                        elide: Text.ElideRight
                        text: chip.modelData.title
                        font: Theme.variableFont("Inter-Regular", 12.5, 400, 14)
                        color: Theme.neutral900
                    }

                    HoverButton {
                        id: removeNote
                        anchors.verticalCenter: parent.verticalCenter
                        radius: 10
                        Accessible.name: qsTr("Remove ") + chip.modelData.title
                        onClicked: root.thread.composer.toggleAttached(chip.modelData.id)

                        Rectangle {
                            width: 20
                            height: 20
                            radius: 10
                            color: removeNote.lit ? Theme.token("actQuietFill") : "transparent"
                            Behavior on color { ActEase {} }

                            VeskoIcon {
                                anchors.centerIn: parent
                                name: "luX"
                                size: 11
                                lineWidth: 2.4
                                roundCaps: true
                                color: removeNote.lit ? Theme.neutral900 : Theme.token("actSecondary")
                                Behavior on color { ActEase {} }
                            }
                        }
                    }
                }
            }
        }
    }

    Item {
        id: box
        objectName: "composerBox"
        width: root.width
        height: boxColumn.implicitHeight + 12

        ShadowStack {
            anchors.fill: parent
            layers: [{ color: Theme.shadowTint(0x000000, 0.06), radius: 7, x: 0, y: 2 }]

            Rectangle {
                anchors.fill: parent
                radius: 28
                color: Theme.token("actCardSurface")
            }
        }

        DictationGlow {
            anchors.fill: parent
            meter: root.dictation ? root.dictation.meter : null
            isActive: root.dictating
            accent: Theme.token("actAccent")
            cornerRadius: 28
        }

        // The box's edge: blue while dictating (as it fades out for the glow), paler blue while
        // the field has the focus, a hairline otherwise.
        Rectangle {
            objectName: "composerEdge"
            anchors.fill: parent
            radius: 28
            color: "transparent"
            border.width: root.dropTargeted ? 1.5 : 1
            border.color: root.dictating ? Theme.token("actAccent")
                          : root.fieldFocused ? Qt.alpha(Theme.token("actAccent"), 0.45)
                          : Theme.token("actHairline")
            opacity: root.dictating ? 0 : 1

            Behavior on border.color {
                ActEase { fades: true }
            }
            Behavior on opacity {
                ActEase { seconds: 0.18; fades: true }
            }
        }

        // Files dragged over the box tint it.
        Rectangle {
            anchors.fill: parent
            radius: 28
            visible: root.dropTargeted
            color: Qt.alpha(Theme.token("actAccent"), 0.06)
        }

        DropArea {
            anchors.fill: parent
            keys: ["text/uri-list"]
            onEntered: drag => root.dropTargeted = true
            onExited: root.dropTargeted = false
            onDropped: drop => {
                root.dropTargeted = false
                const files = ActScreen.fileUrls(drop.urls)
                if (files.length === 0)
                    return
                root.thread.composer.addFileUrls(files, false)
                drop.accept(Qt.CopyAction)
            }
        }

        Column {
            id: boxColumn
            x: 7
            y: 6
            width: parent.width - 14

            // The tray comes fading from 4 below its place and goes the same way, the box
            // growing and shrinking around it.
            FadeSlot {
                objectName: "traySlot"
                width: parent.width
                open: root.thread.composer.attachments.count > 0
                contentHeight: tray.implicitHeight
                offsetY: 4
                reduceMotion: root.reduceMotion

                ActDraftTray {
                    id: tray
                    objectName: "draftTray"
                    width: parent.width
                    height: tray.implicitHeight
                    drafts: root.thread.composer.attachments
                    onRemove: draftId => root.thread.composer.removeAttachment(draftId)
                    onRetry: draftId => root.thread.composer.retryUpload(draftId)
                }
            }

            Row {
                id: inputRow
                width: parent.width
                spacing: 4
                // While dictating the field stands alone, 10 in from the box's sides.
                leftPadding: root.dictating ? 10 : 0

                HoverButton {
                    id: addButton
                    objectName: "addButton"
                    visible: !root.dictating
                    anchors.bottom: parent.bottom
                    radius: 20
                    tooltipTitle: qsTr("Add photos or files")
                    Accessible.name: qsTr("Add photos or files")
                    onClicked: root.thread.composer.isAddMenuOpen = !root.thread.composer.isAddMenuOpen

                    Rectangle {
                        width: 40
                        height: 40
                        radius: 20
                        color: addButton.lit || root.thread.composer.isAddMenuOpen ? Theme.token("actQuietFill")
                                                                          : "transparent"
                        Behavior on color { ActEase {} }

                        VeskoIcon {
                            anchors.centerIn: parent
                            name: "plus"
                            size: 20
                            lineWidth: 1.8
                            roundCaps: true
                            color: Theme.neutral900
                            rotation: root.thread.composer.isAddMenuOpen ? 45 : 0

                            Behavior on rotation {
                                ActEase { seconds: 0.18; reduceMotion: root.reduceMotion }
                            }
                        }
                    }

                    FloatingMenuModifier {
                        anchors.fill: parent
                        alignment: Qt.AlignTop | Qt.AlignLeft
                        anchor: Qt.point(0, 1)
                        offset: Qt.size(0, -10)
                        closesOnEscape: true
                        isPresented: root.thread.composer.isAddMenuOpen
                        onDismissed: root.thread.composer.isAddMenuOpen = false
                        menu: Component {
                            ActAddMenu {
                                onUpload: root.openUploadPanel()
                            }
                        }
                    }
                }

                Flickable {
                    id: fieldScroll
                    readonly property real lineHeight: fontMetrics.lineSpacing
                    width: inputRow.width - (root.dictating ? 2 * 10 : 40 * 2 + 40 + 3 * 4)
                    height: Math.min(field.implicitHeight, 6 * lineHeight + 20)
                    contentWidth: width
                    contentHeight: field.implicitHeight
                    clip: true
                    boundsBehavior: Flickable.StopAtBounds
                    anchors.bottom: parent.bottom

                    FontMetrics {
                        id: fontMetrics
                        font: field.font
                    }

                    TextArea.flickable: TextArea {
                        id: field
                        objectName: "composerField"
                        textFormat: TextEdit.PlainText
                        wrapMode: TextEdit.Wrap
                        background: null
                        leftPadding: 4
                        rightPadding: 4
                        topPadding: 10
                        bottomPadding: 10
                        font: Theme.variableFont("Inter-Regular", 15.5, 400, 15.5)
                        color: Theme.neutral900
                        placeholderTextColor: Theme.token("actSecondary")
                        placeholderText: root.dictating ? qsTr("Listening…")
                                         : root.transcribing ? qsTr("Transcribing…")
                                         : qsTr("Tell Vesko what to get done")
                        text: root.thread.composer.text
                        Accessible.name: qsTr("Message Vesko")
                        onTextChanged: if (text !== root.thread.composer.text) root.thread.composer.text = text
                    }
                }

                ActDictateButton {
                    visible: !root.dictating
                    anchors.bottom: parent.bottom
                    available: root.dictation !== null
                    transcribing: root.transcribing
                    onPrewarm: root.dictation.prewarm(root.store)
                    onToggle: root.dictation.toggle(root.thread, "draft", root.store)
                }

                ActSendButton {
                    visible: !root.dictating
                    anchors.bottom: parent.bottom
                    canSend: root.thread.composer.canSend
                    waiting: root.thread.composer.sendWaiting
                    onSend: root.send()
                }
            }

            Item {
                visible: root.dictating && root.dictation !== null
                width: parent.width
                height: controls.height + 2 + 3

                DictationControls {
                    id: controls
                    dictation: root.dictation
                    accent: Theme.token("actAccent")
                    size: 34
                    canSend: true
                    x: 3
                    y: 2
                    width: parent.width - 6
                    onSend: root.send()
                }
            }
        }
    }

    QtObject {
        id: priv

        // The quote the reply bar shows, kept while the bar goes.
        property string quoteText
        property string quoteRole

        function keepQuote() {
            if (!root.thread.composer.isReplying)
                return
            priv.quoteText = root.thread.composer.replyingToText
            priv.quoteRole = root.thread.composer.replyingToRole
        }
    }

    Connections {
        target: root.thread.composer
        function onReplyingToChanged() {
            priv.keepQuote()
        }
    }
    Component.onCompleted: priv.keepQuote()

    Connections {
        target: root.dictation
        ignoreUnknownSignals: true
        function onIssueRaised(issue) {
            const text = ActScreen.dictationIssueText(issue)
            if (text !== "")
                root.thread.showToast(text, false)
        }
    }

    FileDialog {
        id: uploadPanel
        title: qsTr("Choose photos, PDFs or text files to send to Vesko")
        acceptLabel: qsTr("Add")
        fileMode: FileDialog.OpenFiles
        nameFilters: ActScreen.fileDialogFilters()
        // The filter holds every name the composer takes, too many to read in its title.
        options: FileDialog.HideNameFilterDetails
        onAccepted: root.thread.composer.addFileUrls(uploadPanel.selectedFiles, false)
    }

    function openUploadPanel() {
        root.thread.composer.isAddMenuOpen = false
        Qt.callLater(uploadPanel.open)
    }
}
