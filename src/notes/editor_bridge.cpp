#include "notes/editor_bridge.h"

#include "model/note_content.h"
#include "platform/logging.h"

#include <QCoreApplication>
#include <QCoro/QCoroFuture>
#include <QDesktopServices>
#include <QFile>
#include <QJsonObject>
#include <QKeyEvent>
#include <QLibrary>
#include <QLoggingCategory>
#include <QQuickItem>
#include <QScopedValueRollback>
#include <QSignalBlocker>
#include <QTimer>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>

#include <unistd.h>

namespace vesko {

VESKO_LOGGING_CATEGORY(lcEditor, "Editor")

namespace {

constexpr double kMinimumHeight = 200;

EditorBridge::LinkOpener &linkOpener()
{
    static EditorBridge::LinkOpener opener
        = [](const QUrl &url) { QDesktopServices::openUrl(url); };
    return opener;
}

bool webEngineInitialized = false;

// Admits the editor page and nothing else: no remote address, no other file of the resources.
bool admitsEditorRequest(const QUrl &url)
{
    const bool allowed = EditorBridge::isPageItself(url, EditorBridge::pageUrl());
    if (!allowed)
        qCInfo(lcEditor) << "blocked a request of the editor page, scheme" << url.scheme();
    return allowed;
}

using MakeProfile = QObject *(*)(QObject *parent, bool (*admits)(const QUrl &));

// The engine's half of the editor (editor_engine_module.cpp), loaded once: the installed module
// beside the application's libraries, else the one of the build tree.
MakeProfile engineModule()
{
    static const MakeProfile make = []() -> MakeProfile {
        const QString candidates[] = {
            QCoreApplication::applicationDirPath()
                + QStringLiteral("/../" VESKO_EDITOR_ENGINE_INSTALLED_RELATIVE),
            QStringLiteral(VESKO_EDITOR_ENGINE_BUILT),
        };
        for (const QString &path : candidates) {
            if (!QFile::exists(path))
                continue;
            QLibrary module(path);
            if (auto *function
                = reinterpret_cast<MakeProfile>(module.resolve("vesko_make_editor_profile")))
                return function;
            qCWarning(lcEditor) << "the editor's engine module does not load:"
                                << module.errorString();
        }
        qCWarning(lcEditor) << "no editor engine module: notes show as plain text";
        return nullptr;
    }();
    return make;
}

// Keys typed into the editor page go to the window's commands first, except the editing keys the
// page uses. The web engine claims a key for the page whenever Qt's platform key bindings name it
// an editing command, and on X11 Ctrl+K is "delete to the end of the line": the window's "Search
// Notes…" never fired while a note was being edited, and the line after the caret was cut. A
// released key that no command takes still reaches the page.
class EditorKeyFilter : public QObject
{
public:
    using QObject::QObject;

    static bool isEditingKey(const QKeyEvent &event)
    {
        const Qt::KeyboardModifiers modifiers = event.modifiers()
            & (Qt::ControlModifier | Qt::ShiftModifier | Qt::AltModifier | Qt::MetaModifier);
        // Typing (with Shift or Alt) is the page's; Ctrl with Alt or Meta is the window's.
        if (!(modifiers & Qt::ControlModifier))
            return true;
        if (modifiers & (Qt::AltModifier | Qt::MetaModifier))
            return false;
        switch (event.key()) {
        // Clipboard, undo, marks, lists and blocks of the page's own keymap.
        case Qt::Key_A:
        case Qt::Key_B:
        case Qt::Key_C:
        case Qt::Key_I:
        case Qt::Key_V:
        case Qt::Key_X:
        case Qt::Key_Y:
        case Qt::Key_Z:
        case Qt::Key_QuoteLeft:
        case Qt::Key_BracketLeft:
        case Qt::Key_BracketRight:
        case Qt::Key_8:
        case Qt::Key_9:
        case Qt::Key_0:
        case Qt::Key_Asterisk:
        case Qt::Key_ParenLeft:
        case Qt::Key_ParenRight:
        // Moving and deleting by word, line and document.
        case Qt::Key_Left:
        case Qt::Key_Right:
        case Qt::Key_Up:
        case Qt::Key_Down:
        case Qt::Key_Home:
        case Qt::Key_End:
        case Qt::Key_PageUp:
        case Qt::Key_PageDown:
        case Qt::Key_Backspace:
        case Qt::Key_Delete:
        case Qt::Key_Insert:
        case Qt::Key_Return:
        case Qt::Key_Enter:
        case Qt::Key_Tab:
        case Qt::Key_Backtab:
        case Qt::Key_Control:
        case Qt::Key_Shift:
            return true;
        default:
            return false;
        }
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() != QEvent::ShortcutOverride || !isInEditorPage(watched))
            return false;
        if (isEditingKey(*static_cast<QKeyEvent *>(event)))
            return false;
        // Not accepted and not seen by the engine: the window's shortcuts are tried next.
        event->ignore();
        return true;
    }

private:
    static bool isInEditorPage(QObject *watched)
    {
        auto *item = qobject_cast<QQuickItem *>(watched);
        for (int depth = 0; item && depth < 8; ++depth, item = item->parentItem()) {
            if (item->objectName() == QLatin1String("editorWebView"))
                return true;
        }
        return false;
    }
};

} // namespace

// ---- Bridge ----

EditorBridge::Message EditorBridge::parseMessage(const QJsonValue &body)
{
    Message message;
    if (!body.isObject())
        return message;
    const QJsonObject object = body.toObject();
    const QJsonValue type = object.value(QStringLiteral("type"));
    if (!type.isString())
        return message;
    const QString kind = type.toString();
    const QJsonValue document = object.value(QStringLiteral("doc"));
    if (document.isDouble() && document.toDouble() >= 0)
        message.document = document.toInt(-1);
    if (kind == QLatin1String("ready")) {
        message.kind = MessageKind::ready;
    } else if (kind == QLatin1String("change")) {
        const QJsonValue markdown = object.value(QStringLiteral("markdown"));
        if (markdown.isString()) {
            message.kind = MessageKind::change;
            message.text = markdown.toString();
            const QJsonValue revision = object.value(QStringLiteral("rev"));
            if (revision.isDouble() && revision.toDouble() >= 0)
                message.revision = revision.toInt(-1);
            message.steps = std::max(0, object.value(QStringLiteral("steps")).toInt(0));
            message.final = object.value(QStringLiteral("final")).toBool(false);
            message.unanswered = object.value(QStringLiteral("unanswered")).toBool(false);
        }
    } else if (kind == QLatin1String("height")) {
        const QJsonValue height = object.value(QStringLiteral("height"));
        if (height.isDouble()) {
            message.kind = MessageKind::height;
            message.first = height.toDouble();
        }
    } else if (kind == QLatin1String("caret")) {
        const QJsonValue top = object.value(QStringLiteral("top"));
        const QJsonValue bottom = object.value(QStringLiteral("bottom"));
        if (top.isDouble() && bottom.isDouble()) {
            message.kind = MessageKind::caret;
            message.first = top.toDouble();
            message.second = bottom.toDouble();
        }
    } else if (kind == QLatin1String("flushed")) {
        message.kind = MessageKind::flushed;
    } else if (kind == QLatin1String("openLink")) {
        const QJsonValue url = object.value(QStringLiteral("url"));
        if (url.isString()) {
            message.kind = MessageKind::openLink;
            message.text = url.toString();
        }
    }
    return message;
}

bool EditorBridge::isOpenableLink(const QUrl &url)
{
    if (!url.isValid())
        return false;
    static const QStringList schemes { QStringLiteral("http"), QStringLiteral("https"),
                                       QStringLiteral("mailto"), QStringLiteral("tel") };
    return schemes.contains(url.scheme().toLower());
}

bool EditorBridge::isPageItself(const QUrl &url, const QUrl &page)
{
    if (!url.isValid() || url.scheme() != page.scheme())
        return false;
    return QUrl(
               url.adjusted(QUrl::RemoveFragment | QUrl::RemoveQuery | QUrl::NormalizePathSegments))
        == page.adjusted(QUrl::NormalizePathSegments);
}

void EditorBridge::setLinkOpener(LinkOpener opener)
{
    linkOpener() = std::move(opener);
}

QUrl EditorBridge::pageUrl()
{
    return QUrl(QStringLiteral("qrc:/vesko/editor/editor.html"));
}

EditorPageEndpoint::EditorPageEndpoint(EditorBridge *bridge)
    : QObject(bridge)
    , m_bridge(bridge)
{
    connect(bridge, &EditorBridge::deliverContent, this, &EditorPageEndpoint::deliverContent);
    connect(bridge, &EditorBridge::deliverUpdate, this, &EditorPageEndpoint::deliverUpdate);
    connect(bridge, &EditorBridge::deliverAccepted, this, &EditorPageEndpoint::deliverAccepted);
    connect(bridge, &EditorBridge::deliverRejected, this, &EditorPageEndpoint::deliverRejected);
    connect(bridge, &EditorBridge::deliverEditable, this, &EditorPageEndpoint::deliverEditable);
    connect(bridge, &EditorBridge::deliverDark, this, &EditorPageEndpoint::deliverDark);
    connect(bridge, &EditorBridge::flushRequested, this, &EditorPageEndpoint::flushRequested);
}

void EditorPageEndpoint::post(const QJsonValue &message)
{
    if (m_bridge)
        m_bridge->post(message);
}

EditorBridge::EditorBridge(QObject *parent)
    : QObject(parent)
    , m_endpoint(new EditorPageEndpoint(this))
    , m_readyTimer(new QTimer(this))
{
    m_readyTimer->setSingleShot(true);
    connect(m_readyTimer, &QTimer::timeout, this, &EditorBridge::readyTimedOut);
}

void EditorBridge::setReadyTimeout(int milliseconds)
{
    if (m_readyTimeout == milliseconds)
        return;
    m_readyTimeout = milliseconds;
    Q_EMIT readyTimeoutChanged();
}

void EditorBridge::setFailed(bool failed)
{
    if (m_hasFailed == failed)
        return;
    m_hasFailed = failed;
    Q_EMIT hasFailedChanged();
}

void EditorBridge::pageLoading()
{
    if (m_isReady)
        return;
    m_readyTimer->start(std::max(0, m_readyTimeout));
}

void EditorBridge::pageLoaded(bool succeeded, const QString &error)
{
    if (!succeeded)
        m_loadProblem = QStringLiteral("the page did not load (") + error + u')';
}

void EditorBridge::readyTimedOut()
{
    if (m_isReady)
        return;
    // A blank box would read as an empty note: the text shows, read-only, until the page comes.
    qCWarning(lcEditor).noquote()
        << QStringLiteral("the editor page did not report ready within %1 ms: %2")
               .arg(m_readyTimeout)
               .arg(m_loadProblem.isEmpty()
                        ? QStringLiteral("it loaded, but its script never reached the application")
                        : m_loadProblem);
    setFailed(true);
}

void EditorBridge::setStore(WorkspaceStore *store)
{
    if (m_store == store)
        return;
    for (const auto &connection : std::as_const(m_storeConnections))
        disconnect(connection);
    m_storeConnections.clear();
    m_store = store;
    if (store) {
        // Straight from the store, not through a view: a keystroke on its way must meet the
        // store's new text, not the one a view has yet to show.
        for (auto signal :
             { &WorkspaceStore::notesChanged, &WorkspaceStore::summaryRevisionChanged })
            m_storeConnections.append(connect(store, signal, this, &EditorBridge::followStore));
    }
    rebaseline();
    Q_EMIT storeChanged();
}

void EditorBridge::setNoteId(const QString &id)
{
    if (m_noteId == id)
        return;
    m_noteId = id;
    rebaseline();
    Q_EMIT targetChanged();
}

void EditorBridge::setSummaryId(const QString &id)
{
    if (m_summaryId == id)
        return;
    m_summaryId = id;
    rebaseline();
    Q_EMIT targetChanged();
}

void EditorBridge::setMarkdown(const QString &markdown)
{
    // The page holds the text from here on; a host that must show other text makes a new editor.
    if (m_markdownTaken)
        return;
    m_markdownTaken = true;
    m_markdown = markdown;
    rebaseline();
    Q_EMIT markdownChanged();
}

std::optional<QString> EditorBridge::storeText(const Target &target) const
{
    if (!m_store || target.noteId.isEmpty())
        return std::nullopt;
    const Note *note = m_store->noteById(target.noteId);
    if (!note)
        return std::nullopt;
    if (target.summaryId.isEmpty())
        return NoteContent::bodyMarkdown(*note);
    for (const NoteSummary &summary : note->summaries) {
        if (summary.id == target.summaryId)
            return summary.content;
    }
    return std::nullopt;
}

void EditorBridge::rebaseline()
{
    m_revisions.reset(m_markdown, storeText(target()));
}

void EditorBridge::followStore()
{
    if (m_writing)
        return;
    const std::optional<QString> now = storeText(target());
    if (!now || now == m_revisions.current().store)
        return;
    m_markdown = *now;
    Q_EMIT markdownChanged();
    if (!m_isReady) {
        // Nothing is typed without a page: it gets this text when it comes.
        m_revisions.reset(*now, now);
        return;
    }
    const int revision = m_revisions.advance(*now, now);
    Q_EMIT deliverUpdate(m_document, revision, *now, false);
}

void EditorBridge::setEditable(bool editable)
{
    if (m_isEditable == editable)
        return;
    m_isEditable = editable;
    Q_EMIT isEditableChanged();
    if (m_isReady)
        Q_EMIT deliverEditable(editable);
}

void EditorBridge::setDark(bool dark)
{
    if (m_dark == dark)
        return;
    m_dark = dark;
    Q_EMIT darkChanged();
    if (m_isReady)
        Q_EMIT deliverDark(dark);
}

void EditorBridge::setReady(bool ready)
{
    if (m_isReady == ready)
        return;
    const bool wasShowing = isShowingDocument();
    m_isReady = ready;
    Q_EMIT isReadyChanged();
    if (wasShowing != isShowingDocument())
        Q_EMIT isShowingDocumentChanged();
}

void EditorBridge::setShownDocument(int document)
{
    // The page takes documents in the order given: once it reports on one, nothing more comes
    // of those given before it.
    m_earlier.removeIf([document](const auto &it) { return it.key() < document; });
    if (m_shownDocument == document)
        return;
    const bool wasShowing = isShowingDocument();
    m_shownDocument = document;
    if (wasShowing != isShowingDocument())
        Q_EMIT isShowingDocumentChanged();
}

void EditorBridge::showDocument(const QString &noteId, const QString &summaryId,
                                const QString &markdown)
{
    const Target next { noteId, summaryId };
    if (m_markdownTaken && next == target()) {
        // The same note and tab again (the store raised its revision): the page keeps its
        // document and what is typed in it, and gets the store's text as it stands now.
        if (storeText(next)) {
            followStore();
        } else if (markdown != m_revisions.current().page) {
            m_markdown = markdown;
            Q_EMIT markdownChanged();
            if (m_isReady)
                Q_EMIT deliverUpdate(m_document, m_revisions.advance(markdown, std::nullopt),
                                     markdown, false);
            else
                m_revisions.reset(markdown, std::nullopt);
        }
        return;
    }
    // The page may still report on the document it holds, until it has taken this one.
    if (m_isReady)
        m_earlier.insert(m_document, Earlier { target(), m_revisions });
    const bool wasShowing = isShowingDocument();
    ++m_document;
    m_markdownTaken = true;
    m_markdown = markdown;
    const bool retargeted = !(next == target());
    m_noteId = noteId;
    m_summaryId = summaryId;
    rebaseline();
    if (retargeted)
        Q_EMIT targetChanged();
    Q_EMIT markdownChanged();
    if (wasShowing)
        Q_EMIT isShowingDocumentChanged();
    if (m_isReady)
        Q_EMIT deliverContent(m_markdown, m_isEditable, m_document);
}

EditorBridge::Addressee EditorBridge::addresseeOf(const Message &message) const
{
    if (message.document < 0 || message.document == m_document)
        return Addressee::current;
    return m_earlier.contains(message.document) ? Addressee::earlier : Addressee::none;
}

void EditorBridge::post(const QJsonValue &body)
{
    if (m_merging) {
        // After the change being merged, in the order the page sent them.
        m_held.append(body);
        return;
    }
    const Message message = parseMessage(body);
    const Addressee addressee = addresseeOf(message);
    if (message.document >= 0 && addressee != Addressee::none)
        setShownDocument(message.document);
    switch (message.kind) {
    case MessageKind::ignored:
        return;
    case MessageKind::ready:
        // A page loaded afresh (first or after its process ended): it holds nothing yet, and
        // nothing more comes of the page before it. It starts from the text agreed last.
        m_earlier.clear();
        {
            // The store's copy of the text agreed last goes with it only when that is the text
            // the page is given: an edit of any other text is not to be taken over the store's.
            const EditorRevisions::Agreed last = m_revisions.current();
            m_revisions.reset(m_markdown,
                              m_markdown == last.page ? last.store : std::optional<QString>());
        }
        m_shownDocument = -1;
        m_readyTimer->stop();
        m_loadProblem.clear();
        setFailed(false);
        setReady(true);
        Q_EMIT deliverDark(m_dark);
        Q_EMIT deliverContent(m_markdown, m_isEditable, m_document);
        return;
    case MessageKind::change:
        if (addressee == Addressee::current)
            receiveChange(message, m_document);
        else if (addressee == Addressee::earlier)
            receiveChange(message, message.document);
        return;
    case MessageKind::height: {
        // The height of a document that is being left is not this one's.
        if (addressee != Addressee::current)
            return;
        const double height = std::max(message.first, kMinimumHeight);
        if (height != m_contentHeight) {
            m_contentHeight = height;
            Q_EMIT contentHeightChanged();
        }
        return;
    }
    case MessageKind::caret:
        if (addressee == Addressee::current)
            Q_EMIT caretRevealRequested(message.first, message.second);
        return;
    case MessageKind::openLink: {
        const QUrl url(message.text, QUrl::StrictMode);
        if (isOpenableLink(url))
            linkOpener()(url);
        return;
    }
    case MessageKind::flushed:
        Q_EMIT pageFlushed();
        return;
    }
}

void EditorBridge::receiveChange(const Message &message, int document)
{
    // The edit belongs to the note and tab its document was given for, whatever shows now.
    const bool shown = document == m_document;
    Earlier doc = shown ? Earlier { target(), m_revisions } : m_earlier.value(document);
    // Kept where the document is once the store has been written (and whoever listens to it
    // has had its say).
    const auto keep = [&] {
        if (document == m_document)
            m_revisions = doc.revisions;
        else if (const auto it = m_earlier.find(document); it != m_earlier.end())
            it->revisions = doc.revisions;
    };
    const EditorRevisions::Change change { message.revision, message.text, message.final,
                                           message.unanswered };
    const std::optional<QString> storeNow = storeText(doc.target);
    EditorRevisions::Decision decision = doc.revisions.decide(change, shown, storeNow, false);
    switch (decision.verdict) {
    case EditorRevisions::Verdict::accept: {
        writeToStore(doc.target, decision.written.text, shown);
        const int next = doc.revisions.accept(change, storeText(doc.target));
        keep();
        m_markdown = change.markdown;
        Q_EMIT changed(change.markdown);
        Q_EMIT deliverAccepted(document, change.revision, message.steps, next);
        return;
    }
    case EditorRevisions::Verdict::reject:
        // The store's text moved on: the page gets it first (when this bridge has not handed it
        // over yet), then lays this change onto it and sends it again.
        followStore();
        Q_EMIT deliverRejected(document, change.revision);
        return;
    case EditorRevisions::Verdict::merge: {
        if (!decision.baseKnown)
            qCWarning(lcEditor) << "an edit of the editor page names revision" << change.revision
                                << "which was never given; merged from the latest";
        if (!m_closing
            && !TextMerge::isQuick(decision.base.page, change.markdown,
                                   storeNow.value_or(QString()))) {
            mergeOnWorker(message, document, doc.target, std::move(decision));
            return;
        }
        decision.written = EditorRevisions::merged(decision.base, change.markdown, storeNow);
        finishMerge(message, document, doc.target, decision);
        return;
    }
    }
}

void EditorBridge::finishMerge(const Message &message, int document, const Target &target,
                               const EditorRevisions::Decision &decision)
{
    // The document's record of what was agreed, where it still is: after a merge on a worker the
    // page may have been given other documents, or have started afresh and forgotten this one.
    const bool shown = document == m_document;
    const bool known = shown || m_earlier.contains(document);
    Earlier doc = shown ? Earlier { target, m_revisions } : m_earlier.value(document);
    const EditorRevisions::Change change { message.revision, message.text, message.final,
                                           message.unanswered };
    const QString text = decision.written.text;
    writeToStore(target, text, shown);
    doc.revisions.took(change, text, storeText(target));
    tellMerge(target, decision);
    if (!known)
        return;
    // Kept where the document is once the store has been written (and whoever listens to it
    // has had its say).
    const auto keep = [&] {
        if (document == m_document)
            m_revisions = doc.revisions;
        else if (const auto it = m_earlier.find(document); it != m_earlier.end())
            it->revisions = doc.revisions;
    };
    if (!shown) {
        keep();
        return;
    }
    // The page waits for what became of its text.
    const int next = doc.revisions.advance(text, storeText(target));
    keep();
    m_markdown = text;
    Q_EMIT changed(text);
    Q_EMIT deliverUpdate(document, next, text, true);
}

QCoro::Task<> EditorBridge::mergeOnWorker(Message message, int document, Target target,
                                          EditorRevisions::Decision decision)
{
    QPointer<EditorBridge> guard(this);
    m_merging = Merging { message, document, target, decision };
    std::optional<QString> storeNow = storeText(target);
    for (;;) {
        QFuture<TextMerge> running
            = QtConcurrent::run([base = decision.base, markdown = message.text, storeNow] {
                  return EditorRevisions::merged(base, markdown, storeNow);
              });
        TextMerge merge = co_await running;
        if (!guard)
            co_return;
        // The store's text moved on meanwhile (a sync, a save's merge): merged again onto it,
        // so that nothing it holds now is written over.
        const std::optional<QString> now = storeText(target);
        if (now == storeNow) {
            decision.written = std::move(merge);
            break;
        }
        storeNow = now;
    }
    m_merging.reset();
    finishMerge(message, document, target, decision);
    // What the page sent meanwhile, in order; a merge it starts holds the rest again.
    QList<QJsonValue> held = std::exchange(m_held, {});
    for (qsizetype i = 0; i < held.size(); ++i) {
        if (m_merging) {
            m_held = held.mid(i) + m_held;
            break;
        }
        post(held.at(i));
    }
}

EditorBridge::~EditorBridge()
{
    if (!m_merging || !m_store)
        return;
    // Going with a merge on a worker: it is made here instead, whatever the wait, and so is every
    // merge of what the page sent after it. Whoever listened to the bridge hears no more of it.
    const QSignalBlocker quiet(this);
    m_closing = true;
    Merging merging = *std::exchange(m_merging, std::nullopt);
    merging.decision.written = EditorRevisions::merged(merging.decision.base, merging.message.text,
                                                       storeText(merging.target));
    finishMerge(merging.message, merging.document, merging.target, merging.decision);
    for (const QJsonValue &body : std::exchange(m_held, {}))
        post(body);
}

void EditorBridge::tellMerge(const Target &target, const EditorRevisions::Decision &decision)
{
    if (!m_store)
        return;
    QString field = QStringLiteral("the text");
    if (!target.summaryId.isEmpty()) {
        const Note *note = m_store->noteById(target.noteId);
        const auto summaries = note ? note->summaries : QList<NoteSummary>();
        const auto summary
            = std::find_if(summaries.cbegin(), summaries.cend(),
                           [&](const NoteSummary &it) { return it.id == target.summaryId; });
        field = summary == summaries.cend()
            ? QStringLiteral("the summary")
            : QStringLiteral("the summary \u201c%1\u201d").arg(summary->templateName);
    }
    const QString text = decision.toastText(field);
    if (!text.isEmpty())
        m_store->showToast(text, false, false);
}

void EditorBridge::writeToStore(const Target &target, const QString &markdown, bool shown)
{
    if (!m_store || target.noteId.isEmpty())
        return;
    // The store's notice of a write of the document shown is no news to the page; one of an
    // earlier document of the same note and tab is.
    const QScopedValueRollback writing(m_writing, m_writing || shown);
    if (target.summaryId.isEmpty())
        m_store->updateNoteContent(target.noteId, markdown);
    else
        m_store->updateSummaryContent(target.noteId, target.summaryId, markdown);
}

bool EditorBridge::acceptNavigation(const QUrl &url, bool isLinkActivation)
{
    if (isPageItself(url, pageUrl()))
        return true;
    if (isLinkActivation && isOpenableLink(url))
        linkOpener()(url);
    return false;
}

void EditorBridge::requestFlush()
{
    if (m_isReady)
        Q_EMIT flushRequested();
    else
        Q_EMIT pageFlushed();
}

void EditorBridge::pageTerminated(const QString &reason)
{
    // The reloaded page gets the last text reported, so edits made before the crash survive.
    // The page that ended reports nothing more.
    m_earlier.clear();
    m_loadProblem = QStringLiteral("its process ended (") + reason + u')';
    setReady(false);
    pageLoading();
}

// ---- Web engine ----

void EditorWebEngine::initialize()
{
    // The page's process runs in the engine's sandbox, which the engine cannot set up for root
    // (it aborts the whole application instead). Only then is it turned off; users keep it.
    if (::geteuid() == 0 && !qEnvironmentVariableIsSet("QTWEBENGINE_DISABLE_SANDBOX")) {
        qCWarning(lcEditor) << "running as root: the editor page runs without the sandbox";
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    }
    // What the engine needs before the application object: one OpenGL context its threads share
    // with the windows'. The attribute has the application make it, as the engine's own set-up
    // would, without loading the engine: that waits until an editor first appears.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    webEngineInitialized = true;
}

bool EditorWebEngine::isInitialized()
{
    return webEngineInitialized;
}

EditorWebEngine::EditorWebEngine(QObject *parent)
    : QObject(parent)
{
}

EditorWebEngine::~EditorWebEngine() = default;

bool EditorWebEngine::available() const
{
    static const bool pagePresent = QFile::exists(QStringLiteral(":/vesko/editor/editor.html"));
    return webEngineInitialized && pagePresent && engineModule();
}

void EditorWebEngine::keepUntilFlushed(QObject *editor, EditorBridge *bridge)
{
    if (!editor)
        return;
    editor->setParent(this);
    if (auto *item = qobject_cast<QQuickItem *>(editor))
        item->setVisible(false);
    QPointer<QObject> guard(editor);
    const auto release = [guard] {
        if (guard)
            guard->deleteLater();
    };
    if (bridge) {
        connect(bridge, &EditorBridge::pageFlushed, editor, release, Qt::SingleShotConnection);
        bridge->requestFlush();
    }
    QTimer::singleShot(1000, editor, release);
}

QObject *EditorWebEngine::profile()
{
    if (!available())
        return nullptr;
    if (!m_profile) {
        m_profile = engineModule()(this, admitsEditorRequest);
        if (QCoreApplication *application = QCoreApplication::instance())
            application->installEventFilter(new EditorKeyFilter(this));
    }
    return m_profile;
}

} // namespace vesko
