/*
 * Runs the application's client against a live service process over sign-in, note sync, uploads,
 * settings, templates and the Act thread. The fixture starts one service per test with the
 * arguments() of the class, and signIn() has to come before the calls that need an account.
 * Expected failures pass through outcomeOf() so that they can be examined as values. A derived
 * fixture changes only the arguments, to test the sample Act history instead of an empty thread.
 */
#include "service_process.h"

#include "service/service_errors.h"
#include "service/shared_session.h"
#include "service/sign_in_service.h"
#include "service/workspace_api.h"

#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QFile>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QSet>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace vesko;
using namespace vesko::devservice;

namespace {

// QCoro's waitFor never returns when the awaited task throws after it suspended, so a call that
// is expected to fail is awaited through this coroutine, which hands the failure back as a value.
struct Outcome
{
    // Null when the call succeeded, so a test can tell an unexpected success from a failure.
    std::exception_ptr error;
};

// Moves the task into its own frame and drops the result of a successful call. Only the failure
// matters to the callers.
template<typename T> QCoro::Task<Outcome> outcomeOf(QCoro::Task<T> task)
{
    try {
        co_await std::move(task);
    } catch (...) {
        co_return Outcome { std::current_exception() };
    }
    co_return Outcome {};
}

} // namespace

// The application's own service client against the development service: what one writes the
// other must read.
class ClientAgainstDevServiceTest : public ::testing::Test
{
protected:
    // The service is started here and not in a constructor because arguments() is virtual: by now
    // the derived object exists, so its override is the one called.
    void SetUp() override
    {
        // The Act agent's events a few milliseconds apart, not the default moment.
        ASSERT_TRUE(m_service.start(200, arguments()));
        m_configuration.baseURL = m_service.url(QString());
        m_session = std::make_shared<QNetworkAccessManager>();
        m_cookies = new SharedCookieJar;
        m_session->setCookieJar(m_cookies);
    }

    // An empty Act thread, unless a test asks for the sample history.
    virtual QStringList arguments() const
    {
        return { QStringLiteral("--agent-delay-ms"), QStringLiteral("5"),
                 QStringLiteral("--no-act-thread") };
    }

    // Signs in with a code that is requested first and then read back from the service process.
    // The request goes through the shared network session, so the session cookie stays in the
    // fixture's jar after the local sign-in service is gone.
    AuthSession signIn()
    {
        AuthenticationService auth(m_configuration, m_session, m_cookies);
        QCoro::waitFor(auth.sendEmailCode(QStringLiteral("dev@vesko.local"), true));
        const QString code = m_service.codeFor(QStringLiteral("dev@vesko.local"));
        return QCoro::waitFor(auth.verifyEmailCode(QStringLiteral("dev@vesko.local"), code));
    }

    ServiceProcess m_service;
    APIConfiguration m_configuration;
    std::shared_ptr<QNetworkAccessManager> m_session;
    // Owned by m_session, which took it over in setCookieJar(); it must not be deleted here or
    // used once the session is gone.
    SharedCookieJar *m_cookies = nullptr;
};

TEST_F(ClientAgainstDevServiceTest, SignsInAndKnowsTheUser)
{
    const AuthSession session = signIn();
    ASSERT_TRUE(session.token);
    EXPECT_EQ(session.user.email, QStringLiteral("dev@vesko.local"));

    // A second sign-in service with no memory of the first: what it knows of the session can only
    // come from the shared session and jar.
    AuthenticationService auth(m_configuration, m_session, m_cookies);
    EXPECT_EQ(QCoro::waitFor(auth.sessionCookieToken()), session.token);
    EXPECT_EQ(QCoro::waitFor(auth.currentUser(session.token)), session.user);
    // Without a token the cookie alone identifies the user.
    EXPECT_EQ(QCoro::waitFor(auth.currentUser(std::nullopt)), session.user);
    // A wrong token gives no user and no exception, and the valid cookie in the jar does not make
    // up for it.
    EXPECT_EQ(QCoro::waitFor(auth.currentUser(QStringLiteral("made-up"))), std::nullopt);

    WorkspaceAPI api(m_configuration, session.token);
    EXPECT_EQ(QCoro::waitFor(api.fetchCurrentUser()), session.user);
}

TEST_F(ClientAgainstDevServiceTest, SyncsSavesAndConflicts)
{
    WorkspaceAPI api(m_configuration, signIn().token);

    // A set, so a note that appeared on two pages would count once and the total below would
    // reveal a missing one.
    QSet<QString> ids;
    std::optional<QString> cursor;
    ChangesPage page;
    do {
        // The first round has no cursor and starts from the beginning. With pages of 5, the 19
        // notes take at least four rounds, for instance 5, 5, 5 and 4.
        page = QCoro::waitFor(api.fetchChanges(cursor, 5));
        for (const Note &note : std::as_const(page.notes))
            ids.insert(note.id);
        // Outlives the loop on purpose: it marks the state before the edits below, and the later
        // delta is fetched from it.
        cursor = page.cursor;
    } while (page.hasMore);
    EXPECT_EQ(ids.size(), 19);
    const QList<Note> notes = QCoro::waitFor(api.fetchNotes());
    ASSERT_EQ(notes.size(), 19);

    Note edited = notes.first();
    ASSERT_TRUE(edited.version);
    // The version the edit is based on. The service accepts a save only while this is still the
    // current one, and then raises it by one.
    const qint64 base = *edited.version;
    edited.title = QStringLiteral("Edited by the client");
    const Note saved = QCoro::waitFor(api.saveNote(edited, base));
    EXPECT_EQ(saved.title, edited.title);
    EXPECT_EQ(saved.version, base + 1);
    // Only the title was edited; the transcript and the action items have to survive the round
    // trip through the client's encoding.
    EXPECT_EQ(saved.transcript, edited.transcript);
    EXPECT_EQ(saved.actionItems, edited.actionItems);

    // Sends the same base again, which the save above has made one version old.
    const std::exception_ptr failure = QCoro::waitFor(outcomeOf(api.saveNote(edited, base))).error;
    ASSERT_TRUE(failure) << "a stale save went through";
    try {
        std::rethrow_exception(failure);
    } catch (const VeskoAPIError &error) {
        ASSERT_EQ(error.kind(), VeskoAPIError::Kind::conflict);
        // The conflict carries the service's current note, so a client can merge without fetching
        // it again.
        ASSERT_TRUE(error.note());
        EXPECT_EQ(error.note()->version, base + 1);
        EXPECT_EQ(error.note()->title, edited.title);
    } catch (...) {
        ADD_FAILURE() << "a stale save failed with something other than a conflict";
    }

    QCoro::waitFor(api.deleteNote(notes.last().id));
    // The cursor predates both the save and the deletion, so this page holds exactly those two
    // changes. The refused save must not show up as a further one.
    const ChangesPage delta = QCoro::waitFor(api.fetchChanges(cursor, 200));
    EXPECT_EQ(delta.deletedIds, QStringList { notes.last().id });
    ASSERT_EQ(delta.notes.size(), 1);
    EXPECT_EQ(delta.notes.first().id, edited.id);
}

TEST_F(ClientAgainstDevServiceTest, UploadsARecordingAndRegenerates)
{
    WorkspaceAPI api(m_configuration, signIn().token);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("meeting.m4a"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // Not real audio, only bytes with a known content that can be compared after the download.
    file.write(QByteArray(20000, 'a'));
    file.close();

    // The client picks the note id itself, and the service has to keep it, as the check on note.id
    // shows.
    const QHash<QString, QString> fields { { "templateId", "default-summary" },
                                           { "duration", "90" },
                                           { "noteId", "note-1765000000000-q1w2e" },
                                           { "createdAt", "2026-12-01T10:00:00.000Z" },
                                           { "summarizationModel", "google/gemini-2.5-flash" },
                                           { "summarizationLanguage", "auto" },
                                           { "autoSummarise", "true" } };
    const Note note = QCoro::waitFor(api.processRecording(path, QStringLiteral("recording.m4a"),
                                                          QStringLiteral("audio/mp4"), fields));
    EXPECT_EQ(note.id, QStringLiteral("note-1765000000000-q1w2e"));
    EXPECT_EQ(note.status, Note::Status::ready);
    EXPECT_FALSE(note.transcript.isEmpty());
    EXPECT_FALSE(note.summary.isEmpty());
    ASSERT_TRUE(note.audioUrl);

    const DownloadedAudio audio = QCoro::waitFor(api.downloadAudio(*note.audioUrl));
    QFile downloaded(audio.filePath);
    ASSERT_TRUE(downloaded.open(QIODevice::ReadOnly));
    // The upload comes back byte for byte under the address given in the note.
    EXPECT_EQ(downloaded.readAll(), QByteArray(20000, 'a'));
    // The download is an ordinary file that the test has to clear away itself. QFile::remove()
    // closes it first, so the open handle is no obstacle.
    downloaded.remove();

    // In append mode the new summary is added to the note's list and its id is returned, so the
    // caller can find it there.
    const RegenerateResult appended = QCoro::waitFor(api.regenerate(
        note.id, QStringLiteral("meeting-minutes"), QStringLiteral("append"), std::nullopt));
    ASSERT_TRUE(appended.summaryId);
    ASSERT_EQ(appended.note.summaries.size(), 1);
    EXPECT_EQ(appended.note.summaries.first().templateName, QStringLiteral("Meeting Minutes"));
}

TEST_F(ClientAgainstDevServiceTest, ReadsSettingsAndTemplates)
{
    WorkspaceAPI api(m_configuration, signIn().token);
    // A fresh account has to match the client's own defaults field by field, so a changed default
    // on either side fails here.
    EXPECT_EQ(QCoro::waitFor(api.fetchSettings()), UserSettings());
    // The update sends one key but answers with the full settings, from which the new value is
    // read.
    const UserSettings dark = QCoro::waitFor(
        api.updateSettings(SettingKey::themePreference, JSONValue::string(QStringLiteral("dark"))));
    EXPECT_EQ(dark.themePreference, QStringLiteral("dark"));

    const TemplateIndex index = QCoro::waitFor(api.fetchTemplates());
    EXPECT_EQ(index.defaultTemplateId, QStringLiteral("default-summary"));
    EXPECT_FALSE(index.templates.isEmpty());
    // The id that the index names as the default must also resolve to a full template.
    const TemplateDetail detail
        = QCoro::waitFor(api.fetchTemplate(QStringLiteral("default-summary")));
    EXPECT_EQ(detail.name, QStringLiteral("Default Summary"));
}

namespace {

// Every event of a stream, read to its end.
QList<AgentStreamEvent> readAll(EventStream<AgentStreamEvent> &stream)
{
    QList<AgentStreamEvent> events;
    while (true) {
        const std::optional<AgentStreamEvent> event = QCoro::waitFor(stream.next());
        if (!event)
            return events;
        events.append(*event);
    }
}

} // namespace

TEST_F(ClientAgainstDevServiceTest, RunsTheActThread)
{
    WorkspaceAPI api(m_configuration, signIn().token);

    // The first value is an id made by the client. The service returns it in the acknowledgement
    // and stores it as clientId beside its own id for the message.
    const ActOutbox::Item item {
        QStringLiteral("act-1"), QStringLiteral("Post this to Slack"), std::nullopt, {}
    };
    auto stream = api.agentStream({ item }, std::nullopt, QStringLiteral("Europe/Berlin"));
    const QList<AgentStreamEvent> events = readAll(*stream);
    // The order is fixed: acknowledgement, reply, start of a plan, finished turn. The checks below
    // rely on these positions.
    ASSERT_EQ(events.size(), 4);
    EXPECT_EQ(std::get<AgentStreamEvent::Ack>(events.at(0).value).ids,
              QStringList { QStringLiteral("act-1") });
    EXPECT_TRUE(std::holds_alternative<AgentStreamEvent::Reply>(events.at(1).value));
    EXPECT_TRUE(std::holds_alternative<AgentStreamEvent::PlanStarted>(events.at(2).value));
    const auto &turn = std::get<AgentStreamEvent::Turn>(events.at(3).value);
    // The plan's output is used again further down to carry out the message, so the test stops
    // here without one.
    ASSERT_TRUE(turn.turn.plan);
    EXPECT_EQ(turn.turn.plan->output.kind(), AgentOutput::Kind::slackMessage);

    // The thread holds both, the user's message under the service's id naming ours.
    const ConversationPage page = QCoro::waitFor(api.fetchAgentThread(40, std::nullopt));
    ASSERT_EQ(page.messages.size(), 2);
    EXPECT_EQ(page.messages.at(0).clientId, QStringLiteral("act-1"));
    // The id announced in the stream is the one stored in the thread, which is why later calls can
    // address the message by it.
    EXPECT_EQ(page.messages.at(1).id, turn.messageId);
    EXPECT_EQ(page.messages.at(1).planState, PlanState::pending);
    EXPECT_FALSE(page.hasMore);
    // Passing the sequence number of the second message asks for what came before it, which leaves
    // only the user's message.
    EXPECT_TRUE(QCoro::waitFor(api.fetchAgentThread(40, page.messages.at(1).seq)).messages.size()
                == 1);

    // Carried out once; a second time it was handled already.
    const ConversationMessage done
        = QCoro::waitFor(api.executeAgentMessage(*turn.messageId, turn.turn.plan->output));
    EXPECT_EQ(done.planState, PlanState::done);
    ASSERT_TRUE(done.doneInfo);
    const Outcome again = QCoro::waitFor(
        outcomeOf(api.executeAgentMessage(*turn.messageId, turn.turn.plan->output)));
    try {
        std::rethrow_exception(again.error);
    } catch (const VeskoServerError &error) {
        // A refusal with a code of its own arrives as VeskoServerError, not as the VeskoAPIError
        // that a save conflict raises.
        EXPECT_EQ(error.code, QStringLiteral("not_pending"));
    } catch (...) {
        ADD_FAILURE() << "expected a refusal of the service";
    }

    // Reactions, plan states, attachments and deletion.
    QCoro::waitFor(api.send(QStringLiteral("/api/agent/messages/") + *turn.messageId, "PATCH",
                            QJsonDocument(agentReactionBody(QStringLiteral("👍"), 0)).toJson(),
                            std::chrono::seconds(30)));
    PlanDoneInfo info;
    info.label = QStringLiteral("Posted");
    // The plan is done already, yet setting its state directly is accepted, unlike carrying it out
    // again, and the given label is stored.
    const auto patched
        = QCoro::waitFor(api.updatePlanState(*turn.messageId, PlanState::done, info));
    ASSERT_TRUE(patched);
    // Reactions are keyed by a number written as text: the 0 passed to agentReactionBody() is
    // found under "0". The answer to a plan update includes the reaction set before it.
    EXPECT_EQ(patched->reactions->value(QStringLiteral("0")), QStringLiteral("👍"));
    EXPECT_EQ(patched->doneInfo->label, QStringLiteral("Posted"));

    const ConversationAttachment stored = QCoro::waitFor(
        api.uploadAgentAttachment("a,b\n", QStringLiteral("table.csv"), QStringLiteral("text/csv"),
                                  std::nullopt, std::nullopt));
    EXPECT_EQ(stored.name, QStringLiteral("table.csv"));
    EXPECT_EQ(stored.kind, ConversationAttachment::Kind::file);
    // The id from the upload is enough to fetch the same bytes again.
    EXPECT_EQ(QCoro::waitFor(api.fetchAgentAttachment(stored.id)).data, QByteArray("a,b\n"));

    QCoro::waitFor(api.deleteAgentMessage(page.messages.at(0).id));
    // The thread held two messages, so one is left: deleting the user's message does not take the
    // assistant's answer with it.
    EXPECT_EQ(QCoro::waitFor(api.fetchAgentThread(40, std::nullopt)).messages.size(), 1);

    // A message that asks the stand-in to fail: acknowledged, then an error.
    const ActOutbox::Item failing {
        QStringLiteral("act-2"), QStringLiteral("#fail now"), std::nullopt, {}
    };
    auto failed = api.agentStream({ failing }, std::nullopt, std::nullopt);
    const QList<AgentStreamEvent> failedEvents = readAll(*failed);
    ASSERT_EQ(failedEvents.size(), 3);
    // The failure is an event of the stream and not an exception, so readAll() still reaches a
    // normal end.
    EXPECT_TRUE(std::holds_alternative<AgentStreamEvent::Error>(failedEvents.last().value));
}

namespace {

// Starts the service with no arguments, which leaves the sample history in place and also brings
// back the default delay between agent events.
class SeededActThreadTest : public ClientAgainstDevServiceTest
{
protected:
    QStringList arguments() const override { return {}; }
};

} // namespace

TEST_F(SeededActThreadTest, TheSampleHistoryReadsAndKeepsWhatTheUserDoes)
{
    WorkspaceAPI api(m_configuration, signIn().token);
    const ConversationPage page = QCoro::waitFor(api.fetchAgentThread(40, std::nullopt));
    // Every row of the sample must be one the client can decode; a dropped row would otherwise
    // only shorten the list unnoticed.
    ASSERT_EQ(page.droppedRows, 0);
    ASSERT_GE(page.messages.size(), 6);
    EXPECT_FALSE(page.hasMore);

    // Days of history, oldest first, none in the future.
    const QDateTime now = QDateTime::currentDateTimeUtc();
    QDateTime previous;
    for (const ConversationMessage &message : page.messages) {
        const QDateTime made = QDateTime::fromString(message.createdAt, Qt::ISODateWithMs);
        ASSERT_TRUE(made.isValid()) << message.createdAt.toStdString();
        EXPECT_LE(made, now);
        // A default QDateTime is invalid, so the first message has nothing to be compared with.
        // Equal times are allowed.
        if (previous.isValid()) {
            EXPECT_LE(previous, made);
        }
        previous = made;
    }
    // daysTo() counts midnights and not spans of 24 hours, so the oldest message has to lie at
    // least two calendar days back.
    EXPECT_GE(QDateTime::fromString(page.messages.first().createdAt, Qt::ISODateWithMs).daysTo(now),
              2);

    // Returns a pointer into page.messages, or null when nothing matches. The pointers stay valid
    // because page is const and lives to the end of the test.
    const auto find = [&](auto predicate) -> const ConversationMessage * {
        const auto it = std::find_if(page.messages.cbegin(), page.messages.cend(), predicate);
        return it == page.messages.cend() ? nullptr : &*it;
    };
    // Picks an assistant message with a blank line in its text and reactions already on it. Both
    // are needed at the end, where one reaction changes and another must not.
    const ConversationMessage *multiPart = find([](const ConversationMessage &m) {
        return m.role == ConversationRole::assistant && m.text.contains(u"\n\n") && m.reactions;
    });
    ASSERT_NE(multiPart, nullptr);
    const ConversationMessage *reply
        = find([](const ConversationMessage &m) { return m.replyTo.has_value(); });
    ASSERT_NE(reply, nullptr);
    EXPECT_EQ(reply->role, ConversationRole::user);
    // The quote names a message of the thread and holds words of it.
    const ConversationMessage *quoted
        = find([&](const ConversationMessage &m) { return m.id == reply->replyTo->id; });
    ASSERT_NE(quoted, nullptr);
    EXPECT_TRUE(quoted->text.contains(reply->replyTo->text));

    // The photo and the PDF come back as real files of their kind.
    QHash<QString, ConversationAttachment> attachments;
    for (const ConversationMessage &message : page.messages) {
        for (const ConversationAttachment &attachment : message.attachments)
            attachments.insert(attachment.mime, attachment);
    }
    ASSERT_TRUE(attachments.contains(QStringLiteral("image/jpeg")));
    ASSERT_TRUE(attachments.contains(QStringLiteral("application/pdf")));
    const ConversationAttachment photo = attachments.value(QStringLiteral("image/jpeg"));
    EXPECT_EQ(photo.kind, ConversationAttachment::Kind::image);
    EXPECT_TRUE(photo.width && photo.height);
    const QByteArray jpeg = QCoro::waitFor(api.fetchAgentAttachment(photo.id)).data;
    // The size stated in the thread has to match the bytes that are served.
    EXPECT_EQ(jpeg.size(), photo.size);
    EXPECT_TRUE(jpeg.startsWith("\xFF\xD8\xFF"));
    const ConversationAttachment pdf = attachments.value(QStringLiteral("application/pdf"));
    EXPECT_EQ(pdf.kind, ConversationAttachment::Kind::file);
    const QByteArray document = QCoro::waitFor(api.fetchAgentAttachment(pdf.id)).data;
    EXPECT_EQ(document.size(), pdf.size);
    // A PDF may end in a line break after its closing marker, hence the trimming.
    EXPECT_TRUE(document.startsWith("%PDF-") && document.trimmed().endsWith("%%EOF"));

    // A reaction and a deletion stay; the seed is not laid again over them.
    QCoro::waitFor(api.send(QStringLiteral("/api/agent/messages/") + multiPart->id, "PATCH",
                            QJsonDocument(agentReactionBody(QStringLiteral("🔥"), 0)).toJson(),
                            std::chrono::seconds(30)));
    QCoro::waitFor(api.deleteAgentMessage(reply->id));
    // A new page, while multiPart and reply still point into the old one and so hold the state
    // from before the changes.
    const ConversationPage after = QCoro::waitFor(api.fetchAgentThread(40, std::nullopt));
    EXPECT_EQ(after.messages.size(), page.messages.size() - 1);
    const auto kept
        = std::find_if(after.messages.cbegin(), after.messages.cend(),
                       [&](const ConversationMessage &m) { return m.id == multiPart->id; });
    ASSERT_NE(kept, after.messages.cend());
    EXPECT_EQ(kept->reactions->value(QStringLiteral("0")), QStringLiteral("🔥"));
    // Setting the reaction under 0 must leave the one under 1 as it was in the first page.
    EXPECT_EQ(kept->reactions->value(QStringLiteral("1")), multiPart->reactions->value("1"));
}
