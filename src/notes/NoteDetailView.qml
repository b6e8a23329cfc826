import QtQuick
import Vesko.Design
import Vesko.Notes
import Vesko.Store

// The document of one note: its tab row, then the failure card, the processing placeholder, or
// the title with the body of the active tab (the editor, the generate prompt or the placeholder).
Item {
    id: root

    required property WorkspaceStore store
    required property string noteId
    // The scroll view the document stands in; the editor keeps its caret visible in it.
    required property Flickable scrollView

    implicitHeight: tabs.height + content.height + 20 + 120
    height: implicitHeight

    NoteDocumentModel {
        id: doc
        store: root.store
        noteId: root.noteId
    }

    NoteTabsBar {
        id: tabs
        objectName: "noteDocTop"
        z: 10
        width: root.width
        store: root.store
        noteId: root.noteId
    }

    Item {
        id: content

        readonly property real contentWidth: Math.min(root.width - 96, 724)

        x: Math.max(48, (root.width - 820) / 2 + 48)
        y: tabs.height + 20
        width: Math.max(0, contentWidth)
        height: failed.visible ? failed.height
              : placeholder.visible ? placeholder.height
              : titleBlock.height

        FailedProcessingCard {
            id: failed
            objectName: "failedCard"
            width: parent.width
            visible: doc.documentKind === NoteDocumentModel.Failed
            message: doc.failureMessage
            canRetry: root.store.retryableUploads.indexOf(root.noteId) >= 0
            onRetry: root.store.retryUpload(root.noteId)
        }

        Loader {
            id: placeholder
            objectName: "processingPlaceholder"
            width: parent.width
            visible: active
            active: doc.documentKind === NoteDocumentModel.Processing
            sourceComponent: NoteProcessingSkeleton {
                width: placeholder.width
                durationSeconds: doc.durationSeconds
                showsTranscript: doc.placeholderShowsTranscript
                statusText: doc.placeholderStatusText
            }
        }

        Column {
            id: titleBlock
            width: parent.width
            visible: doc.documentKind === NoteDocumentModel.TitleBlock
            spacing: 0

            // A new note is a new field, which starts unfocused.
            Repeater {
                model: titleBlock.visible ? [root.noteId] : []

                NoteTitleField {
                    required property string modelData
                    width: titleBlock.width
                    store: root.store
                    noteId: modelData
                    maxLines: 0
                }
            }

            Item {
                width: 1
                height: 28
            }

            NoteEditorHost {
                objectName: "editorHost"
                width: titleBlock.width
                visible: doc.bodyKind === NoteDocumentModel.Editor
                active: titleBlock.visible && doc.bodyKind === NoteDocumentModel.Editor
                store: root.store
                noteId: root.noteId
                summaryId: doc.editorSummaryId
                identity: doc.editorIdentity
                markdown: doc.editorMarkdown
                isEditable: doc.isEditable
                scrollView: root.scrollView
            }

            GenerateSummaryCTA {
                objectName: "generatePrompt"
                width: titleBlock.width
                visible: doc.bodyKind === NoteDocumentModel.Generate
                label: doc.generateLabel
                available: doc.generateEnabled
                onGenerate: doc.generateSummary()
            }

            Loader {
                id: bodyPlaceholder
                width: titleBlock.width
                visible: active
                active: titleBlock.visible && doc.bodyKind === NoteDocumentModel.Placeholder
                sourceComponent: NoteProcessingSkeleton {
                    width: bodyPlaceholder.width
                    durationSeconds: doc.durationSeconds
                    showsTranscript: false
                    statusText: doc.placeholderStatusText
                }
            }
        }
    }
}
