#pragma once

#include "dev_audio_log.h"
#include "dev_integrations.h"
#include "dev_sharing.h"
#include "dev_template_extras.h"
#include "dev_user_profile.h"
#include "http_server.h"
#include "seed_fixture.h"

#include <QDateTime>
#include <QHash>
#include <QJsonObject>
#include <QObject>
#include <QString>

#include <optional>

namespace vesko::devservice {

class DevAsk;
class DevAgent;
class DevDictation;
struct MultipartForm;

// The account service on loopback, for running and driving the application on one machine:
// sign-in by e-mail code, the current user, notes with their change feed and versioned saves,
// deletion, recording processing with a canned result, summary regeneration, note audio, settings,
// templates and dictation (grants on a loopback stand-in provider, canned transcriptions).
// Everything lives in memory and starts from a seed fixture.
class DevService : public QObject
{
    Q_OBJECT

public:
    struct Options
    {
        int processingDelayMs = 3000;
        // Every recording upload fails once processed: its note turns failed and the request
        // answers 500, so that the application's failed-upload path can be tried.
        bool failUploads = false;
        // The speech-to-text protocol dictation grants speak: "soniox" or "assemblyai".
        QString dictationProvider = QStringLiteral("soniox");
        // The gap between the Act agent's streamed events, and half the time an execution takes.
        int agentDelayMs = 700;
        // Connections every account starts with (empty: none).
        QJsonObject connectorsSeed;
        // Every account starts with saved Ask chats in each age group of the history.
        bool seedAskChats = false;
        // Every user starts with the work tools of fixtures/act_tools.json: a read-write Linear,
        // a read-only Jira and a Slack that must be signed in again.
        bool actTools = false;
        // Every user's Act thread starts with a few days of history (tools/devservice's
        // dev_act_thread_seed).
        bool seedActThread = false;
    };

    DevService(SeedFixture fixture, Options options, QObject *parent = nullptr);

    bool listen(quint16 port);
    quint16 port() const;
    QString errorString() const;

Q_SIGNALS:
    // A sign-in code was issued; the tool prints it, since no mail is ever sent.
    void codeIssued(const QString &email, const QString &code);

private:
    struct Account
    {
        QJsonObject user;
        QJsonObject settings;
    };
    struct PendingCode
    {
        QString code;
        QDateTime expires;
        int attemptsLeft = 0;
    };
    struct StoredNote
    {
        QJsonObject json;
        QString userId;
        qint64 sequence = 0;
    };
    struct Tombstone
    {
        QString userId;
        qint64 sequence = 0;
    };
    struct UploadedAudio
    {
        QByteArray data;
        QByteArray contentType;
    };

    void handle(const HttpRequest &request, const HttpResponder &respond);
    void route(const HttpRequest &request, const HttpResponder &respond);

    // Sign-in.
    void sendCode(const HttpRequest &request, const HttpResponder &respond);
    void verifyCode(const HttpRequest &request, const HttpResponder &respond);
    void currentUser(const HttpRequest &request, const HttpResponder &respond);
    std::optional<QString> signedInUser(const HttpRequest &request, bool acceptCookie) const;

    // Notes.
    void listNotes(const QString &userId, const HttpResponder &respond);
    void changes(const HttpRequest &request, const QString &userId, const HttpResponder &respond);
    void getNote(const QString &userId, const QString &noteId, const HttpResponder &respond);
    void saveNote(const HttpRequest &request, const QString &userId, const HttpResponder &respond);
    void deleteNote(const QString &userId, const QString &noteId, const HttpResponder &respond);
    void processRecording(const HttpRequest &request, const QString &userId,
                          const HttpResponder &respond);
    void finishProcessing(const QString &noteId, bool summarise, const HttpResponder &respond);
    void regenerate(const HttpRequest &request, const QString &userId, const QString &noteId,
                    const HttpResponder &respond);
    void noteAudio(const HttpRequest &request, const QString &userId, const QString &noteId,
                   const HttpResponder &respond);

    // Account.
    void getSettings(const QString &userId, const HttpResponder &respond);
    void patchSettings(const HttpRequest &request, const QString &userId,
                       const HttpResponder &respond);
    void listTemplates(const HttpResponder &respond);
    void getTemplate(const QString &templateId, const HttpResponder &respond);

    const StoredNote *ownedNote(const QString &userId, const QString &noteId) const;
    // Stores a note for its owner: the next version, a fresh "updatedAt" and a new place in the
    // change feed. Returns the stored JSON.
    QJsonObject storeNote(const QString &userId, QJsonObject note);
    QString accountForEmail(const QString &email);
    // Drops the account and everything of it: notes, uploaded audio, sessions, settings.
    void removeAccount(const QString &userId);
    QString summaryFromTemplate(const QJsonObject &note, const QString &templateId) const;
    QString templateName(const QString &templateId) const;
    QString newCursor(qint64 sequence) const;
    std::optional<qint64> sequenceOfCursor(const QString &cursor) const;

    HttpServer *m_server;
    DevIntegrations m_integrations;
    DevSharing m_sharing;
    DevTemplateExtras m_templateExtras;
    DevUserProfile m_userProfile;
    DevAudioLog m_audioLog;
    DevDictation *m_dictation;
    DevAsk *m_ask;
    DevAgent *m_agent;
    Options m_options;
    SeedFixture m_fixture;
    QString m_epoch;
    QHash<QString, Account> m_accounts;
    QHash<QString, QString> m_accountIdsByEmail;
    QHash<QString, PendingCode> m_codes;
    QHash<QString, QString> m_sessions;
    QHash<QString, StoredNote> m_notes;
    QHash<QString, Tombstone> m_tombstones;
    QHash<QString, UploadedAudio> m_audio;
    qint64 m_sequence = 0;
};

} // namespace vesko::devservice
