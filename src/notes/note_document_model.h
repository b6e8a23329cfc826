#pragma once

#include "model/note_record.h"
#include "notes/note_tab_state.h"
#include "store/workspace_store.h"

#include <QObject>
#include <QPointer>
#include <QQuickItem>
#include <QQuickWindow>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <optional>

namespace vesko {

// What the note detail view shows of one note: the failure card, the processing placeholder or
// the title with the body of the active tab, and which body that is (the editor of the main or a
// further summary, the generate prompt, the placeholder, or nothing). Recomputed from the store
// whenever the note, the active tab, the summary being written or the revision changes.
class NoteDocumentModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT

    Q_PROPERTY(WorkspaceStore *store READ store WRITE setStore NOTIFY storeChanged)
    Q_PROPERTY(QString noteId READ noteId WRITE setNoteId NOTIFY noteIdChanged)
    Q_PROPERTY(bool hasNote READ hasNote NOTIFY changed)
    Q_PROPERTY(DocumentKind documentKind READ documentKind NOTIFY changed)
    Q_PROPERTY(BodyKind bodyKind READ bodyKind NOTIFY changed)
    Q_PROPERTY(QString failureMessage READ failureMessage NOTIFY changed)
    Q_PROPERTY(QString placeholderStatusText READ placeholderStatusText NOTIFY changed)
    Q_PROPERTY(bool placeholderShowsTranscript READ placeholderShowsTranscript NOTIFY changed)
    Q_PROPERTY(double durationSeconds READ durationSeconds NOTIFY changed)
    Q_PROPERTY(QString editorIdentity READ editorIdentity NOTIFY changed)
    Q_PROPERTY(QString editorMarkdown READ editorMarkdown NOTIFY changed)
    Q_PROPERTY(QString editorSummaryId READ editorSummaryId NOTIFY changed)
    Q_PROPERTY(bool isEditable READ isEditable NOTIFY changed)
    Q_PROPERTY(QString generateLabel READ generateLabel NOTIFY changed)
    Q_PROPERTY(bool generateEnabled READ generateEnabled NOTIFY changed)

public:
    enum class DocumentKind { None, Failed, Processing, TitleBlock };
    Q_ENUM(DocumentKind)
    enum class BodyKind { None, Editor, Generate, Placeholder };
    Q_ENUM(BodyKind)

    static inline const QString uploadingText
        = QStringLiteral("Uploading your audio source. You will be notified when it is ready.");
    static inline const QString generatingText
        = QStringLiteral("Generating your summary. You will be notified when it is ready.");
    static inline const QString failureFallback
        = QStringLiteral("Unable to process audio recording. Please try again.");

    // Everything the view needs of one note, as a value; the model publishes it.
    struct Document
    {
        DocumentKind documentKind = DocumentKind::None;
        BodyKind bodyKind = BodyKind::None;
        QString failureMessage;
        QString placeholderStatusText;
        bool placeholderShowsTranscript = false;
        double durationSeconds = 0;
        QString editorIdentity;
        QString editorMarkdown;
        QString editorSummaryId;
        bool isEditable = false;
        QString generateLabel;
        bool generateEnabled = false;

        friend bool operator==(const Document &, const Document &) = default;
    };
    static Document document(const Note &note, const NoteTabState &tabs, bool isOwnNote,
                             int summaryRevision);

    explicit NoteDocumentModel(QObject *parent = nullptr);

    WorkspaceStore *store() const { return m_store; }
    void setStore(WorkspaceStore *store);
    QString noteId() const { return m_noteId; }
    void setNoteId(const QString &id);

    bool hasNote() const { return m_hasNote; }
    DocumentKind documentKind() const { return m_document.documentKind; }
    BodyKind bodyKind() const { return m_document.bodyKind; }
    QString failureMessage() const { return m_document.failureMessage; }
    QString placeholderStatusText() const { return m_document.placeholderStatusText; }
    bool placeholderShowsTranscript() const { return m_document.placeholderShowsTranscript; }
    double durationSeconds() const { return m_document.durationSeconds; }
    QString editorIdentity() const { return m_document.editorIdentity; }
    QString editorMarkdown() const { return m_document.editorMarkdown; }
    QString editorSummaryId() const { return m_document.editorSummaryId; }
    bool isEditable() const { return m_document.isEditable; }
    QString generateLabel() const { return m_document.generateLabel; }
    bool generateEnabled() const { return m_document.generateEnabled; }

    // The prompt's button: asks the store for the first summary (once per press).
    Q_INVOKABLE void generateSummary();

Q_SIGNALS:
    void storeChanged();
    void noteIdChanged();
    void changed();

private:
    void reconnect();
    void refresh();

    QPointer<WorkspaceStore> m_store;
    QString m_noteId;
    bool m_hasNote = false;
    Document m_document;
    QList<QMetaObject::Connection> m_connections;
};

// The editable title of a note: typing replaces the note's title in the store at once (line
// breaks taken out), and leaving the field writes "Untitled" for a blank title and saves now.
class NoteTitleEditor : public QObject
{
    Q_OBJECT
    QML_ELEMENT

    Q_PROPERTY(WorkspaceStore *store READ store WRITE setStore NOTIFY storeChanged)
    Q_PROPERTY(QString noteId READ noteId WRITE setNoteId NOTIFY noteIdChanged)
    Q_PROPERTY(QString title READ title NOTIFY titleChanged)

public:
    explicit NoteTitleEditor(QObject *parent = nullptr);

    WorkspaceStore *store() const { return m_store; }
    void setStore(WorkspaceStore *store);
    QString noteId() const { return m_noteId; }
    void setNoteId(const QString &id);
    QString title() const { return m_title; }

    // The text without carriage returns and line feeds; nothing else is trimmed.
    static QString cleanedTitle(const QString &text);

    // A change typed or pasted into the field. Returns true when the text held a line break, so
    // that the field ends editing.
    Q_INVOKABLE bool edit(const QString &text);
    // The field lost focus.
    Q_INVOKABLE void finishEditing();
    // The field took focus: a press anywhere else in its window takes it away again, so that a
    // click on another note ends editing before that note is selected.
    Q_INVOKABLE void endOnPressOutside(QQuickItem *field);

    // An edit still open when the field goes (its note was replaced) is finished first.
    ~NoteTitleEditor() override;

Q_SIGNALS:
    void storeChanged();
    void noteIdChanged();
    void titleChanged();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void refresh();
    void stopWatching();

    QPointer<WorkspaceStore> m_store;
    QString m_noteId;
    QString m_title;
    QMetaObject::Connection m_connection;
    // Something was typed since editing began: leaving must finish it.
    bool m_editing = false;
    QPointer<QQuickItem> m_field;
    QPointer<QQuickWindow> m_watchedWindow;
};

// The detail column's choice for the selected note (nothing, the transcript or the document) and
// its one side job: the note's audio player is prepared as soon as a ready note with audio is
// shown, and again whenever the note, its status or its audio address changes.
class NoteDetailColumnModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT

    Q_PROPERTY(WorkspaceStore *store READ store WRITE setStore NOTIFY storeChanged)
    Q_PROPERTY(bool hasNote READ hasNote NOTIFY changed)
    Q_PROPERTY(QString noteId READ noteId NOTIFY changed)
    Q_PROPERTY(bool showsTranscript READ showsTranscript NOTIFY changed)
    // The registry's player of the note while the transcript shows, else null.
    Q_PROPERTY(QObject *player READ player NOTIFY changed)
    Q_PROPERTY(QString playerKey READ playerKey NOTIFY changed)

public:
    explicit NoteDetailColumnModel(QObject *parent = nullptr);

    WorkspaceStore *store() const { return m_store; }
    void setStore(WorkspaceStore *store);
    bool hasNote() const { return !m_noteId.isEmpty(); }
    QString noteId() const { return m_noteId; }
    bool showsTranscript() const { return m_showsTranscript; }
    QObject *player() const { return m_player; }
    QString playerKey() const { return m_playerKey; }

    // "<id>|<status>|<audio address>": a new key prepares the player again.
    static QString playerKeyOf(const Note &note);

Q_SIGNALS:
    void storeChanged();
    void changed();

private:
    void refresh();

    QPointer<WorkspaceStore> m_store;
    QString m_noteId;
    bool m_showsTranscript = false;
    QPointer<QObject> m_player;
    QString m_playerKey;
    QList<QMetaObject::Connection> m_connections;
};

} // namespace vesko
