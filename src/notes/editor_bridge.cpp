#include "notes/editor_bridge.h"

#include "platform/logging.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QFile>
#include <QJsonObject>
#include <QLibrary>
#include <QLoggingCategory>
#include <QQuickItem>
#include <QTimer>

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
    if (kind == QLatin1String("ready")) {
        message.kind = MessageKind::ready;
    } else if (kind == QLatin1String("change")) {
        const QJsonValue markdown = object.value(QStringLiteral("markdown"));
        if (markdown.isString()) {
            message.kind = MessageKind::change;
            message.text = markdown.toString();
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

EditorBridge::EditorBridge(QObject *parent)
    : QObject(parent)
{
}

void EditorBridge::setStore(WorkspaceStore *store)
{
    if (m_store == store)
        return;
    m_store = store;
    Q_EMIT storeChanged();
}

void EditorBridge::setNoteId(const QString &id)
{
    if (m_noteId == id)
        return;
    m_noteId = id;
    Q_EMIT targetChanged();
}

void EditorBridge::setSummaryId(const QString &id)
{
    if (m_summaryId == id)
        return;
    m_summaryId = id;
    Q_EMIT targetChanged();
}

void EditorBridge::setMarkdown(const QString &markdown)
{
    // The page holds the text from here on; a host that must show other text makes a new editor.
    if (m_markdownTaken)
        return;
    m_markdownTaken = true;
    m_markdown = markdown;
    Q_EMIT markdownChanged();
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
    m_isReady = ready;
    Q_EMIT isReadyChanged();
}

void EditorBridge::post(const QJsonValue &body)
{
    const Message message = parseMessage(body);
    switch (message.kind) {
    case MessageKind::ignored:
        return;
    case MessageKind::ready:
        setReady(true);
        Q_EMIT deliverDark(m_dark);
        Q_EMIT deliverContent(m_markdown, m_isEditable);
        return;
    case MessageKind::change:
        applyChange(message.text);
        return;
    case MessageKind::height: {
        const double height = std::max(message.first, kMinimumHeight);
        if (height != m_contentHeight) {
            m_contentHeight = height;
            Q_EMIT contentHeightChanged();
        }
        return;
    }
    case MessageKind::caret:
        Q_EMIT caretRevealRequested(message.first, message.second);
        return;
    case MessageKind::openLink: {
        const QUrl url(message.text, QUrl::StrictMode);
        if (isOpenableLink(url))
            linkOpener()(url);
        return;
    }
    }
}

void EditorBridge::applyChange(const QString &markdown)
{
    m_markdown = markdown;
    // The edit belongs to the note and tab this editor was made for, whatever shows now.
    if (m_store && !m_noteId.isEmpty()) {
        if (m_summaryId.isEmpty())
            m_store->updateNoteContent(m_noteId, markdown);
        else
            m_store->updateSummaryContent(m_noteId, m_summaryId, markdown);
    }
    Q_EMIT changed(markdown);
}

bool EditorBridge::acceptNavigation(const QUrl &url, bool isLinkActivation)
{
    if (isPageItself(url, pageUrl()))
        return true;
    if (isLinkActivation && isOpenableLink(url))
        linkOpener()(url);
    return false;
}

void EditorBridge::flushed(const QVariant &result)
{
    if (result.typeId() != QMetaType::QString)
        return;
    const QString markdown = result.toString();
    if (markdown != m_markdown)
        applyChange(markdown);
}

void EditorBridge::pageTerminated()
{
    // The reloaded page gets the last text reported, so edits made before the crash survive.
    setReady(false);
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

void EditorWebEngine::keepUntilFlushed(QObject *editor)
{
    if (!editor)
        return;
    editor->setParent(this);
    if (auto *item = qobject_cast<QQuickItem *>(editor))
        item->setVisible(false);
    QPointer<QObject> guard(editor);
    QTimer::singleShot(1000, this, [guard] {
        if (guard)
            guard->deleteLater();
    });
}

QObject *EditorWebEngine::profile()
{
    if (!available())
        return nullptr;
    if (!m_profile)
        m_profile = engineModule()(this, admitsEditorRequest);
    return m_profile;
}

} // namespace vesko
