#pragma once

#include "notes/editor_revisions.h"
#include "store/workspace_store.h"

#include <QCoro/QCoroTask>
#include <QHash>
#include <QJsonValue>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <QUrl>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <optional>

namespace vesko {

class EditorBridge;

// What the editor page sees of the application, published on the web channel as "vesko": the
// page's one way in (its messages) and the three ways out (content, editability, appearance).
// Nothing else: no store, no note, no navigation; those stay with the bridge on the host side.
class EditorPageEndpoint : public QObject
{
    Q_OBJECT

public:
    explicit EditorPageEndpoint(EditorBridge *bridge);

    // A message of the page ("ready", "change", "height", "caret", "openLink", "flushed").
    Q_INVOKABLE void post(const QJsonValue &message);

Q_SIGNALS:
    void deliverContent(const QString &markdown, bool editable, int document);
    void deliverUpdate(int document, int revision, const QString &markdown, bool answersFinal);
    void deliverAccepted(int document, int revision, int steps, int newRevision);
    void deliverRejected(int document, int revision);
    void deliverEditable(bool editable);
    void deliverDark(bool dark);
    void flushRequested();

private:
    QPointer<EditorBridge> m_bridge;
};

// The host side of the note editor page, which talks to the page through its endpoint.
// It hands the page its Markdown and editability as channel arguments (never as script text),
// takes the page's messages ("ready", "change", "height", "caret", "openLink"), decides where the
// page may navigate and which links open outside, and writes each edit to the note and tab it
// was made for, also when the editor goes away while the page still reports.
//
// One page serves note after note: `showDocument` puts the next document in. Each document the
// page is given carries a number, and the page tags what it reports with the number of the
// document it holds, so that an edit of the document being left (which the page reports before
// it takes the next one) still reaches that document's note and tab.
//
// The store's text of the shown note and tab may move while the user types (a merge, a box ticked
// elsewhere, a sync). The bridge watches it and hands each new text to the page as an update,
// which lays the steps typed meanwhile onto it; an edit is written only when it was made on the
// store's text as it stands when the edit arrives, else merged into it (see EditorRevisions),
// and what a merge could not keep the user is told through the store.
class EditorBridge : public QObject
{
    Q_OBJECT
    QML_ELEMENT

    Q_PROPERTY(WorkspaceStore *store READ store WRITE setStore NOTIFY storeChanged)
    Q_PROPERTY(QString noteId READ noteId WRITE setNoteId NOTIFY targetChanged)
    // Empty: the note's main summary; else the further summary it edits.
    Q_PROPERTY(QString summaryId READ summaryId WRITE setSummaryId NOTIFY targetChanged)
    // The text the editor opens with; taken once, later values are not sent to the page.
    Q_PROPERTY(QString markdown READ markdown WRITE setMarkdown NOTIFY markdownChanged)
    Q_PROPERTY(bool isEditable READ isEditable WRITE setEditable NOTIFY isEditableChanged)
    Q_PROPERTY(bool dark READ dark WRITE setDark NOTIFY darkChanged)
    Q_PROPERTY(bool isReady READ isReady NOTIFY isReadyChanged)
    // The page's content height, never below 200.
    Q_PROPERTY(double contentHeight READ contentHeight NOTIFY contentHeightChanged)
    // Whether the page holds the document last given (it has reported on it since).
    Q_PROPERTY(bool isShowingDocument READ isShowingDocument NOTIFY isShowingDocumentChanged)
    // What the view registers on the web channel.
    Q_PROPERTY(QObject *pageEndpoint READ pageEndpoint CONSTANT)
    // The page has not reported ready within `readyTimeout` ms of loading: the view shows the
    // text read-only instead, until the page does report ready.
    Q_PROPERTY(bool hasFailed READ hasFailed NOTIFY hasFailedChanged)
    Q_PROPERTY(int readyTimeout READ readyTimeout WRITE setReadyTimeout NOTIFY readyTimeoutChanged)

public:
    enum class MessageKind { ignored, ready, change, height, caret, openLink, flushed };
    struct Message
    {
        MessageKind kind = MessageKind::ignored;
        QString text; // the Markdown of "change", the URL of "openLink"
        double first = 0; // "height", or the caret's top
        double second = 0; // the caret's bottom
        int document = -1; // the number of the document it is about; -1 when not told
        // "change": the revision it was made on (-1 when not told), how many of the page's
        // steps it holds, whether it is the page's last word on the document, and whether it
        // holds a change still waiting for an answer.
        int revision = -1;
        int steps = 0;
        bool final = false;
        bool unanswered = false;
    };
    // Reads one message of the page; anything malformed is `ignored`.
    static Message parseMessage(const QJsonValue &body);
    // Whether a link of the page may be opened outside: http, https, mailto and tel, in any case.
    static bool isOpenableLink(const QUrl &url);
    // Where the page may go: only to itself (reloads included).
    static bool isPageItself(const QUrl &url, const QUrl &page);

    // How links are opened; tests put a recorder here.
    using LinkOpener = std::function<void(const QUrl &)>;
    static void setLinkOpener(LinkOpener opener);

    explicit EditorBridge(QObject *parent = nullptr);
    // A merge still on a worker is finished here, and what the page sent after it is taken: the
    // page's last words are not lost with the view.
    ~EditorBridge() override;

    WorkspaceStore *store() const { return m_store; }
    void setStore(WorkspaceStore *store);
    QString noteId() const { return m_noteId; }
    void setNoteId(const QString &id);
    QString summaryId() const { return m_summaryId; }
    void setSummaryId(const QString &id);
    QString markdown() const { return m_markdown; }
    void setMarkdown(const QString &markdown);
    bool isEditable() const { return m_isEditable; }
    void setEditable(bool editable);
    bool dark() const { return m_dark; }
    void setDark(bool dark);
    bool isReady() const { return m_isReady; }
    double contentHeight() const { return m_contentHeight; }
    bool isShowingDocument() const { return m_isReady && m_shownDocument == m_document; }
    int document() const { return m_document; }
    QObject *pageEndpoint() const { return m_endpoint; }
    bool hasFailed() const { return m_hasFailed; }
    int readyTimeout() const { return m_readyTimeout; }
    void setReadyTimeout(int milliseconds);

    // Puts another document into the page (at once when it is ready, else when it is): the
    // edits of the one it leaves still go to that one's note and tab. The same note and tab
    // again is no new document: the page gets the store's text for them as it stands now, as an
    // update that keeps what was typed meanwhile.
    Q_INVOKABLE void showDocument(const QString &noteId, const QString &summaryId,
                                  const QString &markdown);

    // From the page, over the channel.
    Q_INVOKABLE void post(const QJsonValue &message);
    // From the view.
    Q_INVOKABLE bool acceptNavigation(const QUrl &url, bool isLinkActivation);
    // Asks the page to report its last edit now; it answers over the channel ("change", then
    // "flushed"), so the answer reaches this bridge whatever became of the view that asked.
    Q_INVOKABLE void requestFlush();
    // The page's content process ended; the view loads the page again.
    Q_INVOKABLE void pageTerminated(const QString &reason = QString());
    // The view started loading the page: it must report ready within the time-out.
    Q_INVOKABLE void pageLoading();
    // How a load of the page ended, for the log when it never reports ready.
    Q_INVOKABLE void pageLoaded(bool succeeded, const QString &error);

    static QUrl pageUrl();

Q_SIGNALS:
    void storeChanged();
    void targetChanged();
    void markdownChanged();
    void isEditableChanged();
    void darkChanged();
    void isReadyChanged();
    void contentHeightChanged();
    void isShowingDocumentChanged();
    void hasFailedChanged();
    void readyTimeoutChanged();
    // To the page, through the endpoint.
    void deliverContent(const QString &markdown, bool editable, int document);
    // The store's text moved on (or a final change was merged): the page lays its steps onto it.
    void deliverUpdate(int document, int revision, const QString &markdown, bool answersFinal);
    // The change the page sent on `revision` was written: its steps are confirmed.
    void deliverAccepted(int document, int revision, int steps, int newRevision);
    // It was not, as the store's text had moved on: an update came before this.
    void deliverRejected(int document, int revision);
    void deliverEditable(bool editable);
    void deliverDark(bool dark);
    void flushRequested();
    // The page has reported everything it held when asked to flush.
    void pageFlushed();
    // To the view: keep the caret's rectangle (page coordinates) in view.
    void caretRevealRequested(double top, double bottom);
    // An edit reached the store.
    void changed(const QString &markdown);

private:
    struct Target
    {
        QString noteId;
        QString summaryId;
        bool operator==(const Target &) const = default;
    };
    // A document given before the last, which the page may still report on.
    struct Earlier
    {
        Target target;
        EditorRevisions revisions;
    };
    Target target() const { return Target { m_noteId, m_summaryId }; }
    // The store's text of a note or tab; none when there is no such note or tab.
    std::optional<QString> storeText(const Target &target) const;
    // Starts the document shown over from the text given and the store's text now.
    void rebaseline();
    // Hands the store's text of the shown note and tab to the page when it moved on.
    void followStore();
    void receiveChange(const Message &message, int document);
    // A change merged into the store's text, written and told, and the page answered.
    void finishMerge(const Message &message, int document, const Target &target,
                     const EditorRevisions::Decision &decision);
    // The merge of texts too long for a frame, on a worker; what the page sends meanwhile waits
    // behind it in `m_held`, in order.
    QCoro::Task<> mergeOnWorker(Message message, int document, Target target,
                                EditorRevisions::Decision decision);
    void writeToStore(const Target &target, const QString &markdown, bool shown);
    // Tells the user what a merge of the page's text into the store's could not keep, as the
    // store tells its own merges.
    void tellMerge(const Target &target, const EditorRevisions::Decision &decision);
    void setReady(bool ready);
    void setFailed(bool failed);
    void readyTimedOut();
    void setShownDocument(int document);
    // What a message of the page is about: the document given last, one given before it that
    // the page may still report on, or none.
    enum class Addressee { current, earlier, none };
    Addressee addresseeOf(const Message &message) const;

    QPointer<WorkspaceStore> m_store;
    QString m_noteId;
    QString m_summaryId;
    QString m_markdown;
    bool m_markdownTaken = false;
    bool m_isEditable = false;
    bool m_dark = false;
    bool m_isReady = false;
    double m_contentHeight = 200;
    // The number of the document given last, and of the one the page last reported on.
    int m_document = 0;
    int m_shownDocument = -1;
    // What the page and the store agreed on for the document given last.
    EditorRevisions m_revisions;
    // Documents given before the last whose reports may still be on their way.
    QHash<int, Earlier> m_earlier;
    // Set while this bridge writes the shown note and tab itself.
    bool m_writing = false;
    // A change being merged on a worker, with what the merge is made of, and the page's messages
    // that came after it.
    struct Merging
    {
        Message message;
        int document = -1;
        Target target;
        EditorRevisions::Decision decision;
    };
    std::optional<Merging> m_merging;
    QList<QJsonValue> m_held;
    // Set while the bridge goes: every merge is then made at once.
    bool m_closing = false;
    QList<QMetaObject::Connection> m_storeConnections;
    EditorPageEndpoint *m_endpoint = nullptr;
    QTimer *m_readyTimer = nullptr;
    int m_readyTimeout = 15000;
    bool m_hasFailed = false;
    // What went wrong with the page so far, for the log.
    QString m_loadProblem;
};

// The web engine of the editor: one off-the-record profile shared by every editor, whose
// requests are cut to the page's own file. Available once the application set up the engine
// before it made its window, while the page is among the resources and the engine's module
// (libvesko_editor_engine.so) loads; the module, and with it the engine, is loaded when an
// editor first asks, not at start-up.
class EditorWebEngine : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

    Q_PROPERTY(bool available READ available CONSTANT)
    Q_PROPERTY(QUrl pageUrl READ pageUrl CONSTANT)
    // A WebEngineProfile; null when the engine is not available.
    Q_PROPERTY(QObject *profile READ profile CONSTANT)

public:
    // Call before the application object exists.
    static void initialize();
    static bool isInitialized();

    explicit EditorWebEngine(QObject *parent = nullptr);
    ~EditorWebEngine() override;

    bool available() const;
    QUrl pageUrl() const { return EditorBridge::pageUrl(); }
    QObject *profile();
    // Keeps an editor that went off screen alive until its page has handed its last edit to
    // `bridge` (or a second has passed), then destroys it. Everything happens here, in C++: the
    // editor's QML context may be gone by the time the page answers.
    Q_INVOKABLE void keepUntilFlushed(QObject *editor, vesko::EditorBridge *bridge);

private:
    QObject *m_profile = nullptr;
};

} // namespace vesko
