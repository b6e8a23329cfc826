#pragma once

#include "act/act_attachment_files.h"
#include "act/act_attachment_tray_model.h"
#include "model/act_message.h"
#include "platform/cancellation.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

#include <chrono>
#include <exception>
#include <limits>
#include <optional>

namespace vesko {

class ActThreadModel;
class WorkspaceStore;

// What the user is writing to the Act thread: the text, the notes attached to it, the message it
// quotes and the attachments on their way to the service, and whether all that can be sent. The
// turn runner takes it when it is sent.
class ActComposerModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The Act thread owns its composer")

    Q_PROPERTY(QString text READ text WRITE setText NOTIFY textChanged)
    Q_PROPERTY(
        QStringList attachedIds READ attachedIds WRITE setAttachedIds NOTIFY attachedIdsChanged)
    Q_PROPERTY(
        bool isAddMenuOpen READ isAddMenuOpen WRITE setAddMenuOpen NOTIFY isAddMenuOpenChanged)
    Q_PROPERTY(vesko::ActAttachmentTrayModel *attachments READ attachmentsModel CONSTANT)
    // Sending waits for the last upload.
    Q_PROPERTY(bool sendWaiting READ sendWaiting NOTIFY sendWaitingChanged)
    Q_PROPERTY(bool canSend READ canSend NOTIFY canSendChanged)
    Q_PROPERTY(bool isReplying READ isReplying NOTIFY replyingToChanged)
    Q_PROPERTY(QString replyingToText READ replyingToText NOTIFY replyingToChanged)
    Q_PROPERTY(QString replyingToRole READ replyingToRole NOTIFY replyingToChanged)
    // Each change asks the view to focus the text field.
    Q_PROPERTY(int focusRequest READ focusRequest NOTIFY focusRequestChanged)

public:
    static constexpr int kMaxAttachments = 6;

    explicit ActComposerModel(ActThreadModel &thread);

    ActThreadModel &thread() const { return m_thread; }

    QString text() const { return m_text; }
    void setText(const QString &text);
    QStringList attachedIds() const { return m_attachedIds; }
    void setAttachedIds(const QStringList &ids);
    bool isAddMenuOpen() const { return m_isAddMenuOpen; }
    void setAddMenuOpen(bool open);
    const QList<ActDraftAttachment> &attachments() const { return m_attachments->attachments(); }
    ActAttachmentTrayModel *attachmentsModel() const { return m_attachments; }
    void setAttachments(QList<ActDraftAttachment> attachments);
    bool sendWaiting() const { return m_sendWaiting; }
    void setSendWaiting(bool value);
    bool canSend() const;
    const std::optional<ActQuote> &replyingTo() const { return m_replyingTo; }
    void setReplyingTo(std::optional<ActQuote> quote);
    int focusRequest() const { return m_focusRequest; }
    void bumpFocusRequest();
    // The last key press, on the clock's monotonic time.
    std::chrono::milliseconds lastKeyAt() const { return m_lastKeyAt; }
    void setLastKeyAt(std::chrono::milliseconds at) { m_lastKeyAt = at; }

    Q_INVOKABLE void toggleAttached(const QString &noteId);
    // The text field saw a key press now.
    Q_INVOKABLE void noteKeyPress();
    Q_INVOKABLE void clearReply() { setReplyingTo(std::nullopt); }
    // Adds files; with `photos` every file counts as a photo.
    void addFiles(const QStringList &paths, bool photos = false);
    Q_INVOKABLE void addFileUrls(const QList<QUrl> &urls, bool photos);
    Q_INVOKABLE void removeAttachment(const QString &attachmentId);
    Q_INVOKABLE void retryUpload(const QString &attachmentId);

Q_SIGNALS:
    void textChanged();
    void attachedIdsChanged();
    void isAddMenuOpenChanged();
    void sendWaitingChanged();
    void canSendChanged();
    void replyingToChanged();
    void focusRequestChanged();

private:
    bool isReplying() const { return m_replyingTo.has_value(); }
    QString replyingToText() const { return m_replyingTo ? m_replyingTo->text : QString(); }
    QString replyingToRole() const;
    void updateCanSend();
    qsizetype attachmentIndex(const QString &attachmentId) const;

    static QCoro::Task<> prepareAttachment(QPointer<ActComposerModel> composer, QString path,
                                           bool isImage, QString attachmentId);
    void finishPreparing(const QString &attachmentId,
                         std::optional<ActAttachmentFiles::Prepared> result,
                         std::exception_ptr error);
    void startUpload(const QString &attachmentId);
    static QCoro::Task<> runUpload(QPointer<ActComposerModel> composer,
                                   QPointer<WorkspaceStore> store, ActUpload upload,
                                   QString attachmentId, CancellationToken life);
    void finishUpload(const QString &attachmentId, std::optional<ConversationAttachment> attachment,
                      std::exception_ptr error);
    // Sends the message that waited for its uploads once none is under way.
    void resumeSendIfReady();

    ActThreadModel &m_thread;
    ActAttachmentTrayModel *m_attachments;
    QString m_text;
    QStringList m_attachedIds;
    bool m_isAddMenuOpen = false;
    bool m_sendWaiting = false;
    bool m_canSend = false;
    std::optional<ActQuote> m_replyingTo;
    int m_focusRequest = 0;
    std::chrono::milliseconds m_lastKeyAt { std::numeric_limits<qint64>::min() / 2 };
};

} // namespace vesko
