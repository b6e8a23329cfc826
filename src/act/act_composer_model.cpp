#include "act/act_composer_model.h"

#include "act/act_thread_model.h"
#include "act/act_turn_runner.h"

#include "service/service_errors.h"
#include "service/service_outcome.h"
#include "service/workspace_api.h"
#include "store/workspace_store.h"

#include <QCoro/QCoroFuture>
#include <QFileInfo>
#include <QUuid>
#include <QtConcurrent/QtConcurrentRun>

namespace vesko {

using namespace Qt::StringLiterals;

namespace {

const QString kReadable = u"Vesko can read photos (JPEG, PNG, WebP, GIF), PDFs and text files."_s;

// What the preparation thread hands back: the prepared upload, or what it threw.
struct PrepareResult
{
    std::optional<ActAttachmentFiles::Prepared> prepared;
    std::exception_ptr error;
};

PrepareResult prepareOffMainThread(const QString &path, bool isImage)
{
    try {
        return { ActAttachmentFiles::prepareUpload(path, isImage), nullptr };
    } catch (...) {
        return { std::nullopt, std::current_exception() };
    }
}

QString uploadFailureText(const std::exception_ptr &error)
{
    try {
        std::rethrow_exception(error);
    } catch (const VeskoServerError &serverError) {
        return serverError.message;
    } catch (const VeskoAPIError &apiError) {
        return apiError.errorDescription();
    } catch (...) {
    }
    return u"Couldn\u2019t upload"_s;
}

} // namespace

ActComposerModel::ActComposerModel(ActThreadModel &thread)
    : QObject(&thread)
    , m_thread(thread)
    , m_attachments(new ActAttachmentTrayModel(this))
{
}

void ActComposerModel::setText(const QString &text)
{
    if (m_text == text)
        return;
    m_text = text;
    Q_EMIT textChanged();
    updateCanSend();
}

void ActComposerModel::setAttachedIds(const QStringList &ids)
{
    if (m_attachedIds == ids)
        return;
    m_attachedIds = ids;
    Q_EMIT attachedIdsChanged();
}

void ActComposerModel::setAddMenuOpen(bool open)
{
    if (m_isAddMenuOpen == open)
        return;
    m_isAddMenuOpen = open;
    Q_EMIT isAddMenuOpenChanged();
}

void ActComposerModel::setAttachments(QList<ActDraftAttachment> attachments)
{
    m_attachments->setAttachments(std::move(attachments));
    updateCanSend();
}

void ActComposerModel::setSendWaiting(bool value)
{
    if (m_sendWaiting == value)
        return;
    m_sendWaiting = value;
    Q_EMIT sendWaitingChanged();
}

void ActComposerModel::updateCanSend()
{
    const bool value = canSend();
    if (m_canSend == value)
        return;
    m_canSend = value;
    Q_EMIT canSendChanged();
}

bool ActComposerModel::canSend() const
{
    return !m_text.trimmed().isEmpty() || !attachments().isEmpty();
}

void ActComposerModel::setReplyingTo(std::optional<ActQuote> quote)
{
    if (m_replyingTo == quote)
        return;
    m_replyingTo = std::move(quote);
    Q_EMIT replyingToChanged();
}

QString ActComposerModel::replyingToRole() const
{
    if (!m_replyingTo)
        return {};
    return m_replyingTo->role == ActMessage::Role::user ? u"user"_s : u"vesko"_s;
}

void ActComposerModel::bumpFocusRequest()
{
    ++m_focusRequest;
    Q_EMIT focusRequestChanged();
}

void ActComposerModel::toggleAttached(const QString &noteId)
{
    QStringList ids = m_attachedIds;
    if (!ids.removeOne(noteId))
        ids.append(noteId);
    setAttachedIds(ids);
}

void ActComposerModel::noteKeyPress()
{
    m_lastKeyAt = m_thread.clock().monotonic();
}

qsizetype ActComposerModel::attachmentIndex(const QString &attachmentId) const
{
    for (qsizetype i = 0; i < attachments().size(); ++i) {
        if (attachments().at(i).id == attachmentId)
            return i;
    }
    return -1;
}

void ActComposerModel::addFileUrls(const QList<QUrl> &urls, bool photos)
{
    QStringList paths;
    for (const QUrl &url : urls) {
        if (url.isLocalFile())
            paths.append(url.toLocalFile());
    }
    addFiles(paths, photos);
}

void ActComposerModel::addFiles(const QStringList &paths, bool photos)
{
    QStringList kept;
    for (const QString &path : paths) {
        if (ActAttachmentFiles::isSupported(path))
            kept.append(path);
    }
    if (kept.size() < paths.size()) {
        if (paths.size() == 1)
            m_thread.showToast(QFileInfo(paths.first()).fileName() + u" can\u2019t be read. "_s
                                   + kReadable,
                               false);
        else
            m_thread.showToast(kReadable, false);
    }
    if (kept.isEmpty())
        return;
    const qsizetype present = attachments().size();
    if (present >= kMaxAttachments) {
        m_thread.showToast(u"Up to %1 at a time"_s.arg(kMaxAttachments), false);
        return;
    }
    const qsizetype free = kMaxAttachments - present;
    if (kept.size() > free) {
        m_thread.showToast(
            u"Up to %1 at a time, so only the first %2 were added"_s.arg(kMaxAttachments).arg(free),
            false);
        kept = kept.mid(0, free);
    }

    QList<ActDraftAttachment> list = attachments();
    QList<std::pair<QString, bool>> started;
    for (const QString &path : std::as_const(kept)) {
        ActDraftAttachment draft;
        draft.id = u"draft-"_s + QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
        const bool isImage = photos || ActAttachmentFiles::isImage(path);
        draft.kind
            = isImage ? ConversationAttachment::Kind::image : ConversationAttachment::Kind::file;
        draft.name = QFileInfo(path).fileName();
        draft.size = ActAttachmentFiles::fileSize(path);
        draft.state = ActDraftAttachment::State::preparing;
        list.append(draft);
        started.append({ draft.id, isImage });
    }
    setAttachments(std::move(list));
    for (qsizetype i = 0; i < kept.size(); ++i)
        prepareAttachment(QPointer(this), kept.at(i), started.at(i).second, started.at(i).first);
}

QCoro::Task<> ActComposerModel::prepareAttachment(QPointer<ActComposerModel> composer, QString path,
                                                  bool isImage, QString attachmentId)
{
    QFuture<PrepareResult> future = QtConcurrent::run(&prepareOffMainThread, path, isImage);
    PrepareResult result = co_await future;
    if (threadPartEnded(composer))
        co_return;
    composer->finishPreparing(attachmentId, std::move(result.prepared), result.error);
}

void ActComposerModel::finishPreparing(const QString &attachmentId,
                                       std::optional<ActAttachmentFiles::Prepared> result,
                                       std::exception_ptr error)
{
    const qsizetype index = attachmentIndex(attachmentId);
    if (index < 0)
        return; // removed meanwhile
    QList<ActDraftAttachment> list = attachments();
    if (error) {
        try {
            std::rethrow_exception(error);
        } catch (const ActAttachmentFiles::PrepareError &refused) {
            list.removeAt(index);
            setAttachments(std::move(list));
            m_thread.showToast(refused.message, false);
            resumeSendIfReady();
            return;
        } catch (...) {
        }
        list[index].state = ActDraftAttachment::State::failed;
        list[index].failure = u"Couldn\u2019t read this file"_s;
        setAttachments(std::move(list));
        resumeSendIfReady();
        return;
    }
    if (const std::optional<QString> tooLarge
        = ActAttachmentFiles::sizeLimitError(result->upload)) {
        list.removeAt(index);
        setAttachments(std::move(list));
        m_thread.showToast(*tooLarge, false);
        resumeSendIfReady();
        return;
    }
    ActDraftAttachment &draft = list[index];
    draft.name = result->upload.filename;
    draft.size = result->upload.data.size();
    if (result->upload.kind == ConversationAttachment::Kind::image)
        draft.thumbnail = result->thumbnail;
    draft.upload = std::move(result->upload);
    setAttachments(std::move(list));
    startUpload(attachmentId);
}

void ActComposerModel::startUpload(const QString &attachmentId)
{
    if (!m_thread.store())
        return;
    const qsizetype index = attachmentIndex(attachmentId);
    if (index < 0 || !attachments().at(index).upload)
        return;
    QList<ActDraftAttachment> list = attachments();
    list[index].state = ActDraftAttachment::State::uploading;
    list[index].failure.clear();
    const ActUpload upload = *list.at(index).upload;
    setAttachments(std::move(list));
    runUpload(QPointer(this), m_thread.store(), upload, attachmentId, m_thread.lifetime());
}

QCoro::Task<> ActComposerModel::runUpload(QPointer<ActComposerModel> composer,
                                          QPointer<WorkspaceStore> store, ActUpload upload,
                                          QString attachmentId, CancellationToken life)
{
    auto uploading = outcomeOf(store->api()->uploadAgentAttachment(
        upload.data, upload.filename, upload.mimeType, upload.width, upload.height, life));
    ServiceOutcome<ConversationAttachment> uploaded = co_await std::move(uploading);
    if (uploaded.failed() && store && !threadPartEnded(composer))
        store->handleError(uploaded.error, true);
    if (threadPartEnded(composer))
        co_return;
    composer->finishUpload(attachmentId, std::move(uploaded.value), uploaded.error);
}

void ActComposerModel::finishUpload(const QString &attachmentId,
                                    std::optional<ConversationAttachment> attachment,
                                    std::exception_ptr error)
{
    const qsizetype index = attachmentIndex(attachmentId);
    if (index < 0)
        return; // removed meanwhile
    QList<ActDraftAttachment> list = attachments();
    ActDraftAttachment &draft = list[index];
    if (error) {
        draft.state = ActDraftAttachment::State::failed;
        draft.failure = uploadFailureText(error);
    } else {
        draft.state = ActDraftAttachment::State::ready;
        draft.attachment = attachment;
        draft.failure.clear();
        if (!draft.thumbnail.isNull())
            attachmentImageCache().insert(attachment->id, draft.thumbnail);
    }
    setAttachments(std::move(list));
    resumeSendIfReady();
}

void ActComposerModel::retryUpload(const QString &attachmentId)
{
    const qsizetype index = attachmentIndex(attachmentId);
    if (index < 0)
        return;
    const ActDraftAttachment &draft = attachments().at(index);
    if (draft.state == ActDraftAttachment::State::failed && draft.upload)
        startUpload(attachmentId);
}

void ActComposerModel::removeAttachment(const QString &attachmentId)
{
    QList<ActDraftAttachment> list = attachments();
    list.removeIf(
        [&attachmentId](const ActDraftAttachment &draft) { return draft.id == attachmentId; });
    setAttachments(std::move(list));
    resumeSendIfReady();
}

void ActComposerModel::resumeSendIfReady()
{
    if (!m_sendWaiting)
        return;
    if (std::any_of(attachments().cbegin(), attachments().cend(),
                    [](const ActDraftAttachment &draft) { return draft.isInProgress(); }))
        return;
    m_thread.turns()->send(std::nullopt);
}

} // namespace vesko
