#include "act/act_thread_model.h"

#include "service/service_errors.h"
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

qsizetype ActThreadModel::draftIndex(const QString &draftId) const
{
    for (qsizetype i = 0; i < drafts().size(); ++i) {
        if (drafts().at(i).id == draftId)
            return i;
    }
    return -1;
}

void ActThreadModel::addFileUrls(const QList<QUrl> &urls, bool photos)
{
    QStringList paths;
    for (const QUrl &url : urls) {
        if (url.isLocalFile())
            paths.append(url.toLocalFile());
    }
    addFiles(paths, photos);
}

void ActThreadModel::addFiles(const QStringList &paths, bool photos)
{
    QStringList kept;
    for (const QString &path : paths) {
        if (ActAttachmentFiles::isSupported(path))
            kept.append(path);
    }
    if (kept.size() < paths.size()) {
        if (paths.size() == 1)
            showToast(QFileInfo(paths.first()).fileName() + u" can\u2019t be read. "_s + kReadable,
                      false);
        else
            showToast(kReadable, false);
    }
    if (kept.isEmpty())
        return;
    const qsizetype present = drafts().size();
    if (present >= kMaxDrafts) {
        showToast(u"Up to %1 at a time"_s.arg(kMaxDrafts), false);
        return;
    }
    const qsizetype free = kMaxDrafts - present;
    if (kept.size() > free) {
        showToast(
            u"Up to %1 at a time, so only the first %2 were added"_s.arg(kMaxDrafts).arg(free),
            false);
        kept = kept.mid(0, free);
    }

    QList<ActDraftAttachment> list = drafts();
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
    setDrafts(std::move(list));
    for (qsizetype i = 0; i < kept.size(); ++i)
        prepareDraft(QPointer(this), kept.at(i), started.at(i).second, started.at(i).first);
}

QCoro::Task<> ActThreadModel::prepareDraft(QPointer<ActThreadModel> model, QString path,
                                           bool isImage, QString draftId)
{
    QFuture<PrepareResult> future = QtConcurrent::run(&prepareOffMainThread, path, isImage);
    PrepareResult result = co_await future;
    if (ended(model))
        co_return;
    model->finishPreparing(draftId, std::move(result.prepared), result.error);
}

void ActThreadModel::finishPreparing(const QString &draftId,
                                     std::optional<ActAttachmentFiles::Prepared> result,
                                     std::exception_ptr error)
{
    const qsizetype index = draftIndex(draftId);
    if (index < 0)
        return; // removed meanwhile
    QList<ActDraftAttachment> list = drafts();
    if (error) {
        try {
            std::rethrow_exception(error);
        } catch (const ActAttachmentFiles::PrepareError &refused) {
            list.removeAt(index);
            setDrafts(std::move(list));
            showToast(refused.message, false);
            resumeSendIfReady();
            return;
        } catch (...) {
        }
        list[index].state = ActDraftAttachment::State::failed;
        list[index].failure = u"Couldn\u2019t read this file"_s;
        setDrafts(std::move(list));
        resumeSendIfReady();
        return;
    }
    if (const std::optional<QString> tooLarge
        = ActAttachmentFiles::sizeLimitError(result->upload)) {
        list.removeAt(index);
        setDrafts(std::move(list));
        showToast(*tooLarge, false);
        resumeSendIfReady();
        return;
    }
    ActDraftAttachment &draft = list[index];
    draft.name = result->upload.filename;
    draft.size = result->upload.data.size();
    if (result->upload.kind == ConversationAttachment::Kind::image)
        draft.thumbnail = result->thumbnail;
    draft.upload = std::move(result->upload);
    setDrafts(std::move(list));
    startUpload(draftId);
}

void ActThreadModel::startUpload(const QString &draftId)
{
    if (!m_store)
        return;
    const qsizetype index = draftIndex(draftId);
    if (index < 0 || !drafts().at(index).upload)
        return;
    QList<ActDraftAttachment> list = drafts();
    list[index].state = ActDraftAttachment::State::uploading;
    list[index].failure.clear();
    const ActUpload upload = *list.at(index).upload;
    setDrafts(std::move(list));
    runUpload(QPointer(this), m_store, upload, draftId, lifetime());
}

QCoro::Task<> ActThreadModel::runUpload(QPointer<ActThreadModel> model,
                                        QPointer<WorkspaceStore> store, ActUpload upload,
                                        QString draftId, CancellationToken life)
{
    std::optional<ConversationAttachment> attachment;
    std::exception_ptr failure;
    try {
        auto uploading = store->api()->uploadAgentAttachment(
            upload.data, upload.filename, upload.mimeType, upload.width, upload.height, life);
        attachment = co_await std::move(uploading);
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure && store && !ended(model))
        store->handleError(failure, true);
    if (ended(model))
        co_return;
    model->finishUpload(draftId, std::move(attachment), failure);
}

void ActThreadModel::finishUpload(const QString &draftId,
                                  std::optional<ConversationAttachment> attachment,
                                  std::exception_ptr error)
{
    const qsizetype index = draftIndex(draftId);
    if (index < 0)
        return; // removed meanwhile
    QList<ActDraftAttachment> list = drafts();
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
    setDrafts(std::move(list));
    resumeSendIfReady();
}

void ActThreadModel::retryUpload(const QString &draftId)
{
    const qsizetype index = draftIndex(draftId);
    if (index < 0)
        return;
    const ActDraftAttachment &draft = drafts().at(index);
    if (draft.state == ActDraftAttachment::State::failed && draft.upload)
        startUpload(draftId);
}

void ActThreadModel::removeDraft(const QString &draftId)
{
    QList<ActDraftAttachment> list = drafts();
    list.removeIf([&draftId](const ActDraftAttachment &draft) { return draft.id == draftId; });
    setDrafts(std::move(list));
    resumeSendIfReady();
}

void ActThreadModel::resumeSendIfReady()
{
    if (!m_sendWaiting)
        return;
    if (std::any_of(drafts().cbegin(), drafts().cend(),
                    [](const ActDraftAttachment &draft) { return draft.isInProgress(); }))
        return;
    send(std::nullopt);
}

} // namespace vesko
