#pragma once

#include "model/json_value.h"
#include "model/records.h"
#include "model/user_settings.h"
#include "platform/cancellation.h"
#include "service/account_endpoints.h"
#include "service/agent_endpoints.h"
#include "service/api_configuration.h"
#include "service/ask_endpoints.h"
#include "service/event_streams.h"
#include "service/http_transfer.h"
#include "service/integrations_endpoints.h"
#include "service/notes_endpoints.h"
#include "service/service_errors.h"
#include "service/sign_in_records.h"

#include <QHash>
#include <QObject>

#include <QCoro/QCoroTask>

#include <chrono>
#include <memory>
#include <optional>

class QNetworkAccessManager;

namespace vesko {

class Clock;
class MediaByteSource;
struct StreamingPlayerItem;

// The signed-in account's client of the service. One per account; its base URL and token never
// change. It has its own network manager without cookies or cache; every call is a coroutine
// that throws VeskoAPIError (or VeskoServerError where said), FileError for an unreadable local
// file, and CancellationError when its token is cancelled (which aborts the transfer). Calls may
// overlap freely. Transfers still running when the client goes away finish for their callers.
class WorkspaceAPI : public QObject, public IntegrationsService
{
    Q_OBJECT
public:
    using Seconds = std::chrono::seconds;
    using Failure = vesko::Failure;
    using ChangesPage = vesko::ChangesPage;
    using RegenerateResult = vesko::RegenerateResult;
    using AskPersistence = vesko::AskPersistence;

    WorkspaceAPI(const APIConfiguration &configuration, std::optional<QString> token,
                 Clock *clock = nullptr, QObject *parent = nullptr);
    ~WorkspaceAPI() override;

    QUrl baseURL() const { return m_baseURL; }
    const std::optional<QString> &token() const { return m_token; }

    // A path resolved against the base URL; a string with a scheme of its own is used as is.
    std::optional<QUrl> url(const QString &path) const;
    // "Authorization: Bearer <token>" when the token is not empty; otherwise nothing.
    QHash<QByteArray, QByteArray> authHeaders() const;
    // The request of every call: method, time-out, no cache, "Accept: application/json" and the
    // bearer header (only for the service's own scheme, host and port). Throws
    // invalidConfiguration when the path gives no URL.
    APIRequest makeRequest(const QString &path, const QByteArray &method, Seconds timeout) const;
    // A request without a typed reply; an empty 2xx body or a body that is no envelope succeeds.
    QCoro::Task<> send(QString path, QByteArray method, std::optional<QByteArray> body,
                       Seconds timeout, CancellationToken token = {});

    // Notes.
    QCoro::Task<QList<Note>> fetchNotes(CancellationToken token = {});
    QCoro::Task<ChangesPage> fetchChanges(std::optional<QString> cursor, int limit,
                                          CancellationToken token = {});
    QCoro::Task<Note> saveNote(Note note, std::optional<qint64> baseVersion,
                               CancellationToken token = {});
    QCoro::Task<> deleteNote(QString id, CancellationToken token = {});
    QCoro::Task<Note> processRecording(QString filePath, QString fileName, QString mimeType,
                                       QHash<QString, QString> fields,
                                       CancellationToken token = {});
    QCoro::Task<RegenerateResult> regenerate(QString noteId, QString templateId, QString mode,
                                             std::optional<QString> summaryId,
                                             CancellationToken token = {});
    QCoro::Task<ShareState> updateSharing(QString noteId, QJsonObject payload,
                                          CancellationToken token = {});
    QCoro::Task<ShareState> shareByEmail(QString noteId, QString email,
                                         CancellationToken token = {});
    QCoro::Task<QString> createNote(QString id, QString title, QString summary, QStringList tags,
                                    CancellationToken token = {});

    // Ask and conversations.
    APIRequest makeAskRequest(const QString &noteId, const QList<ChatMessage> &messages,
                              const std::optional<QStringList> &noteIds,
                              const std::optional<AskPersistence> &persistence) const;
    std::unique_ptr<EventStream<AskStreamEvent>>
    askStream(const QString &noteId, const QList<ChatMessage> &messages,
              const std::optional<QStringList> &noteIds,
              const std::optional<AskPersistence> &persistence);
    std::unique_ptr<EventStream<QString>> askTextStream(const QString &noteId,
                                                        const QList<ChatMessage> &messages,
                                                        const std::optional<QStringList> &noteIds);
    QCoro::Task<QList<ConversationSummary>> fetchConversations(int limit,
                                                               CancellationToken token = {});
    QCoro::Task<ConversationPage> fetchConversationMessages(QString id, int limit,
                                                            CancellationToken token = {});
    QCoro::Task<> deleteConversation(QString id, CancellationToken token = {});
    QCoro::Task<QString> renameConversation(QString id, QString title,
                                            CancellationToken token = {});

    // Act.
    APIRequest makeAgentRequest(const QList<ActOutbox::Item> &messages,
                                const std::optional<QStringList> &noteIds,
                                const std::optional<QString> &timeZone) const;
    std::unique_ptr<EventStream<AgentStreamEvent>>
    agentStream(const QList<ActOutbox::Item> &messages, const std::optional<QStringList> &noteIds,
                const std::optional<QString> &timeZone);
    QCoro::Task<> warmUpAgent(CancellationToken token = {});
    QCoro::Task<ConversationPage> fetchAgentThread(int limit, std::optional<qint64> before,
                                                   CancellationToken token = {});
    QCoro::Task<std::optional<ConversationMessage>>
    updatePlanState(QString messageId, PlanState planState, std::optional<PlanDoneInfo> doneInfo,
                    CancellationToken token = {});
    QCoro::Task<> deleteAgentMessage(QString id, CancellationToken token = {});
    QCoro::Task<AgentAttachmentData> fetchAgentAttachment(QString id, CancellationToken token = {});
    QCoro::Task<ConversationAttachment> uploadAgentAttachment(QByteArray data, QString fileName,
                                                              QString mimeType,
                                                              std::optional<int> width,
                                                              std::optional<int> height,
                                                              CancellationToken token = {});
    QCoro::Task<ConversationMessage> executeAgentMessage(QString id, AgentOutput output,
                                                         CancellationToken token = {});

    // Integrations.
    QCoro::Task<IntegrationsList> fetchIntegrations(CancellationToken token = {}) override;
    QCoro::Task<QUrl> startConnect(QString provider, QString codeChallenge,
                                   CancellationToken token = {}) override;
    QCoro::Task<QList<ConnectedAccount>>
    completeAccountConnect(QString result, QString codeVerifier,
                           CancellationToken token = {}) override;
    QCoro::Task<QList<ConnectedAccount>> setDefaultAccount(QString id,
                                                           CancellationToken token = {}) override;
    QCoro::Task<QList<ConnectedAccount>> disconnectAccount(QString id,
                                                           CancellationToken token = {}) override;
    QCoro::Task<QList<ToolConnection>> completeToolConnect(QString result, QString codeVerifier,
                                                           CancellationToken token = {}) override;
    QCoro::Task<ToolDirectory> fetchToolDirectory(QString connectionId,
                                                  CancellationToken token = {}) override;
    QCoro::Task<QList<ToolConnection>> setDefaultTool(QString id,
                                                      CancellationToken token = {}) override;
    QCoro::Task<QList<ToolConnection>> setToolDefaultTarget(QString id,
                                                            std::optional<ToolTarget> target,
                                                            CancellationToken token = {}) override;
    QCoro::Task<QList<ToolConnection>> setToolAccess(QString id, ToolAccess access,
                                                     CancellationToken token = {}) override;
    QCoro::Task<QList<ToolConnection>> disconnectTool(QString id,
                                                      CancellationToken token = {}) override;

    // Dictation.
    QCoro::Task<DictationStreamInfo> startDictationStream(std::optional<QString> language,
                                                          CancellationToken token = {});
    QCoro::Task<QString> transcribeDictation(QString filePath,
                                             QString language = QStringLiteral("en-US"),
                                             CancellationToken token = {});

    // Account, settings, templates and audio.
    QCoro::Task<std::optional<VeskoUser>> fetchCurrentUser(CancellationToken token = {});
    QCoro::Task<UserSettings> fetchSettings(CancellationToken token = {});
    QCoro::Task<UserSettings> updateSettings(SettingKey key, JSONValue value,
                                             CancellationToken token = {});
    QCoro::Task<VoiceProfile> fetchVoiceProfile(CancellationToken token = {});
    QCoro::Task<VoiceProfile> uploadVoiceProfile(QString filePath, CancellationToken token = {});
    QCoro::Task<VoiceProfile> deleteVoiceProfile(CancellationToken token = {});
    QCoro::Task<> deleteAccount(QString confirmEmail, CancellationToken token = {});
    QCoro::Task<TemplateIndex> fetchTemplates(CancellationToken token = {});
    QCoro::Task<TemplateDetail> fetchTemplate(QString id, CancellationToken token = {});
    struct AudioLocation
    {
        QUrl url;
        QHash<QByteArray, QByteArray> headers;
    };
    // Where a note's audio plays from, with the headers to send; the bearer header only for the
    // service's own origin. Nothing when the path gives no http(s) URL.
    std::optional<AudioLocation> audioURL(const QString &path) const;
    // The bytes of a streamed audio item for the media engine, in ranged GETs through this
    // client's transfer (see RangedAudioSource).
    std::unique_ptr<MediaByteSource> openAudioStream(const StreamingPlayerItem &item) const;
    // Downloads a note's audio to a private temporary file. With `download` the query
    // "download=1" is added, which asks the service for the file as an attachment.
    QCoro::Task<DownloadedAudio> downloadAudio(QString path, bool download,
                                               CancellationToken token = {});
    QCoro::Task<DownloadedAudio> downloadAudio(QString path, CancellationToken token = {})
    {
        return downloadAudio(std::move(path), true, std::move(token));
    }

    // The idle time-out ceiling of any one transfer of this client.
    static constexpr Seconds kResourceTimeout { 1200 };
    // The most bytes a reply read into memory may have; a longer one is no answer of the
    // service and fails as invalid. A JSON answer about one thing (a note with a day-long
    // transcript, a page of a conversation, the settings) is a few megabytes at most, and an Act
    // attachment is at most the 20 MB that an upload may have.
    static constexpr qint64 kReplyLimit = 64 * 1024 * 1024;
    // The whole notes list and a page of changes carry every note with its transcript: thousands
    // of hour-long meetings at about 150 kB each stay well below this.
    static constexpr qint64 kNoteListReplyLimit = 1024 * 1024 * 1024;

private:
    // Sends on the client's own manager; transfer errors come out mapped. A body kept in memory
    // (no sink) may have at most `bodyLimit` bytes.
    QCoro::Task<HttpReply> exchange(APIRequest request, CancellationToken token,
                                    QIODevice *sink = nullptr, qint64 bodyLimit = kReplyLimit);
    std::unique_ptr<EventStream<AskStreamEvent>> startAskStream(APIRequest request);

    QUrl m_baseURL;
    std::optional<QString> m_token;
    Clock *m_clock;
    std::shared_ptr<QNetworkAccessManager> m_session;
};

} // namespace vesko
