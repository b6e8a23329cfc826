#include "store_fixture.h"

#include <QFile>
#include <QRegularExpression>

using namespace vesko;
using namespace vesko::test;

namespace {

class UploadTest : public StoreTest
{
protected:
    void SetUp() override
    {
        StoreTest::SetUp();
        storeWithNotes({ noteJson("old", "2026-03-01T10:00:00Z") });
        recording = path("meeting.m4a");
        QFile file(recording);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("not really audio");
    }

    // Starts an upload and returns the placeholder's id; `outcome` receives the report.
    QString upload(std::optional<UploadOutcome> *outcome, bool deleteFile = true,
                   std::optional<QString> statusText = std::nullopt)
    {
        store->uploadRecording(recording, 125, "tmpl-1", "Zoom",
                               QDateTime(QDate(2026, 8, 25), QTime(9, 0), QTimeZone::utc()),
                               statusText, deleteFile,
                               [outcome](UploadOutcome value) { *outcome = value; });
        return store->notes().first().id;
    }

    // The multipart text fields of the upload request.
    static QHash<QString, QString> fieldsOf(const RecordedRequest &request)
    {
        QHash<QString, QString> fields;
        static const QRegularExpression field(
            "Content-Disposition: form-data; name=\"([^\"]+)\"\r\n\r\n([^\r]*)\r\n");
        auto it = field.globalMatch(QString::fromUtf8(request.body));
        while (it.hasNext()) {
            const auto match = it.next();
            fields.insert(match.captured(1), match.captured(2));
        }
        return fields;
    }

    QString recording;
};

} // namespace

TEST_F(UploadTest, PlaceholderShowsAtOnceAndTheProcessedNoteReplacesIt)
{
    service.on("POST", "/api/notes/process", [](const RecordedRequest &request) {
        const QString id = fieldsOf(request).value("noteId");
        return FakeReply::json(
            200, QJsonObject { { "note", noteJson(id, "2026-08-25T09:00:00Z", "Design review") } });
    });
    std::optional<UploadOutcome> outcome;

    const QString id = upload(&outcome);

    const Note placeholder = store->notes().first();
    EXPECT_TRUE(QRegularExpression("^note-\\d+-[0-9a-z]{5}$").match(id).hasMatch());
    EXPECT_EQ(placeholder.title, "Zoom - Aug 25th");
    EXPECT_EQ(placeholder.status, Note::Status::processing);
    EXPECT_EQ(placeholder.processingMode, Note::ProcessingMode::summarising);
    EXPECT_EQ(placeholder.durationSeconds, 125.0);
    EXPECT_EQ(placeholder.tags, QStringList({ "Audio", "Zoom", "Qwen3 ASR" }));
    EXPECT_EQ(placeholder.createdAt, "2026-08-25T09:00:00.000Z");
    ASSERT_EQ(placeholder.waveform.size(), 48);
    for (double bar : placeholder.waveform) {
        EXPECT_GE(bar, 0.2);
        EXPECT_LE(bar, 0.6);
        EXPECT_DOUBLE_EQ(bar, std::round(bar * 100) / 100);
    }
    EXPECT_EQ(store->selectedNoteId(), id);
    EXPECT_EQ(store->toast()->text, "Audio uploaded. Generating summary...");

    ASSERT_TRUE(waitUntil([&] { return outcome.has_value(); }));
    EXPECT_EQ(outcome, UploadOutcome::succeeded);
    const RecordedRequest request = requestsTo(service, "POST", "/api/notes/process").first();
    const auto fields = fieldsOf(request);
    EXPECT_EQ(fields.value("duration"), "125");
    EXPECT_EQ(fields.value("templateId"), "tmpl-1");
    EXPECT_EQ(fields.value("autoSummarise"), "true");
    EXPECT_EQ(fields.value("summarizationModel"), "google/gemini-2.5-flash");
    EXPECT_EQ(fields.value("createdAt"), placeholder.createdAt);
    EXPECT_TRUE(request.body.contains("filename=\"recording.m4a\"\r\nContent-Type: audio/mp4"));
    EXPECT_EQ(store->notes().first().title, "Design review");
    EXPECT_EQ(store->notes().size(), 2);
    EXPECT_EQ(store->readyAlert(), (ReadyAlert { id, "Design review" }));
    EXPECT_TRUE(store->uploadIds().isEmpty());
    EXPECT_FALSE(QFile::exists(recording)) << "a recording that became a note may go";
}

TEST_F(UploadTest, ServiceFailureMarksThePlaceholderAndKeepsTheRecording)
{
    service.on("POST", "/api/notes/process",
               FakeReply::json(500, QJsonObject { { "error", "Transcription backend is down" } }));
    std::optional<UploadOutcome> outcome;

    const QString id = upload(&outcome);
    ASSERT_TRUE(waitUntil([&] { return outcome.has_value(); }));

    EXPECT_EQ(outcome, UploadOutcome::failed);
    const Note *note = store->noteById(id);
    EXPECT_EQ(note->status, Note::Status::failed);
    EXPECT_EQ(note->summary, "Transcription backend is down");
    EXPECT_EQ(note->processingMode, std::nullopt);
    EXPECT_EQ(store->toast()->text, "Transcription backend is down");
    EXPECT_FALSE(store->readyAlert().has_value());
    EXPECT_TRUE(QFile::exists(recording)) << "a failed upload keeps its recording for another try";
}

// A failed upload is offered again from its placeholder: the retry sends the same file under the
// same note id, the placeholder processes again, and the processed note replaces it.
TEST_F(UploadTest, AFailedUploadCanBeSentAgainUnderItsPlaceholder)
{
    service.on("POST", "/api/notes/process", FakeReply::json(500, QJsonObject()));
    std::optional<UploadOutcome> outcome;
    const QString id = upload(&outcome, false);
    ASSERT_TRUE(waitUntil([&] { return outcome.has_value(); }));
    EXPECT_EQ(outcome, UploadOutcome::failed);
    EXPECT_FALSE(store->hasRunningUploads());
    EXPECT_EQ(store->retryableUploads(), QStringList { id });

    service.on("POST", "/api/notes/process", [](const RecordedRequest &request) {
        return FakeReply::json(
            200,
            QJsonObject { { "note",
                            noteJson(fieldsOf(request).value("noteId"), "2026-08-25T09:00:00Z",
                                     "Design review") } });
    });
    outcome.reset();
    store->retryUpload(id);
    EXPECT_TRUE(store->hasRunningUploads());
    EXPECT_TRUE(store->retryableUploads().isEmpty());
    EXPECT_EQ(store->noteById(id)->status, Note::Status::processing);
    EXPECT_EQ(store->notes().first().id, id);
    ASSERT_TRUE(waitUntil([&] { return outcome.has_value(); }));
    EXPECT_EQ(outcome, UploadOutcome::succeeded);
    const QList<RecordedRequest> uploads = requestsTo(service, "POST", "/api/notes/process");
    ASSERT_EQ(uploads.size(), 2);
    EXPECT_EQ(fieldsOf(uploads.last()).value("noteId"), id);
    EXPECT_EQ(store->noteById(id)->title, "Design review");
    EXPECT_EQ(std::count_if(store->notes().cbegin(), store->notes().cend(),
                            [&](const Note &note) { return note.id == id; }),
              1);
    EXPECT_FALSE(store->hasRunningUploads());
}

TEST_F(UploadTest, TimeOutShowsTheFixedTextsAndLeavesTheOfflineFlagAlone)
{
    service.on("POST", "/api/notes/process", FakeReply::stall());
    std::optional<UploadOutcome> outcome;
    const QString id = upload(&outcome);
    ASSERT_TRUE(service.waitForRequests(2));

    clock.advance(901s);
    ASSERT_TRUE(waitUntil([&] { return outcome.has_value(); }));

    EXPECT_EQ(outcome, UploadOutcome::failed);
    EXPECT_EQ(store->noteById(id)->summary, "Unable to process audio recording. Please try again.");
    EXPECT_EQ(store->toast()->text, "Audio processing failed. Please try again.");
    EXPECT_FALSE(store->isOffline());
    EXPECT_TRUE(QFile::exists(recording));
}

TEST_F(UploadTest, CancelledUploadRemovesItsPlaceholderAndKeepsTheRecording)
{
    service.on("POST", "/api/notes/process", FakeReply::stall());
    std::optional<UploadOutcome> outcome;
    const QString id = upload(&outcome);
    ASSERT_TRUE(service.waitForRequests(2));

    store->cancelUpload(id);
    ASSERT_TRUE(waitUntil([&] { return outcome.has_value(); }));

    EXPECT_EQ(outcome, UploadOutcome::interrupted);
    EXPECT_EQ(store->noteById(id), nullptr) << "nothing is left processing for the session";
    EXPECT_TRUE(QFile::exists(recording));
    EXPECT_TRUE(service.waitForNoConnections());
}

TEST_F(UploadTest, TeardownInterruptsEveryUpload)
{
    service.on("POST", "/api/notes/process", FakeReply::stall());
    std::optional<UploadOutcome> first;
    std::optional<UploadOutcome> second;
    upload(&first);
    upload(&second);
    ASSERT_TRUE(service.waitForRequests(3));

    store->teardown();
    ASSERT_TRUE(waitUntil([&] { return first && second; }));

    EXPECT_EQ(first, UploadOutcome::interrupted);
    EXPECT_EQ(second, UploadOutcome::interrupted);
    EXPECT_TRUE(store->uploadIds().isEmpty());
}

TEST_F(UploadTest, RejectedSessionSignsOutOnceAndInterrupts)
{
    service.on("POST", "/api/notes/process", FakeReply::json(401, QJsonObject()));
    int signOuts = 0;
    store->onSignOutRequested = [&](bool expired) {
        EXPECT_TRUE(expired);
        ++signOuts;
    };
    std::optional<UploadOutcome> outcome;
    const QString id = upload(&outcome);
    ASSERT_TRUE(waitUntil([&] { return outcome.has_value(); }));

    EXPECT_EQ(outcome, UploadOutcome::interrupted);
    EXPECT_EQ(signOuts, 1);
    EXPECT_EQ(store->noteById(id)->status, Note::Status::processing);
    EXPECT_TRUE(QFile::exists(recording));
}

TEST_F(UploadTest, StatusTextSettingsAndExtensions)
{
    service.on("POST", "/api/notes/process", FakeReply::stall());
    service.on("PATCH", "/api/user/settings", [](const RecordedRequest &request) {
        return FakeReply::json(200, QJsonObject { { "settings", request.json() } });
    });
    store->setSetting(SettingKey::autoSummarise, false);
    std::optional<UploadOutcome> outcome;

    const QString id = upload(&outcome, false, QString("Importing your file"));
    EXPECT_EQ(store->toast()->text, "Importing your file");
    EXPECT_EQ(store->noteById(id)->processingMode, Note::ProcessingMode::transcribing);

    const QString wav = path("voice memo.wav");
    QFile(wav).open(QIODevice::WriteOnly);
    const QString bare = path("recording");
    QFile(bare).open(QIODevice::WriteOnly);
    store->uploadRecording(wav, 5, "t", "Import");
    EXPECT_EQ(store->toast()->text, "Audio uploaded. Transcribing...");
    store->uploadRecording(bare, 5, "t", "Import");
    ASSERT_TRUE(
        waitUntil([&] { return requestsTo(service, "POST", "/api/notes/process").size() == 3; }));

    QStringList parts;
    for (const RecordedRequest &request : requestsTo(service, "POST", "/api/notes/process")) {
        EXPECT_EQ(fieldsOf(request).value("autoSummarise"), "false");
        const QRegularExpression part("filename=\"([^\"]+)\"\r\nContent-Type: ([^\r]+)");
        parts.append(part.match(QString::fromUtf8(request.body)).captured(0));
    }
    parts.sort();
    EXPECT_EQ(parts,
              QStringList({ "filename=\"recording.m4a\"\r\nContent-Type: audio/mp4",
                            "filename=\"recording.m4a\"\r\nContent-Type: audio/mp4",
                            "filename=\"recording.wav\"\r\nContent-Type: audio/wav" }));
    store->teardown();
}

TEST(SourceTagTest, FirstTagThatIsNoProcessingTag)
{
    Note note;
    note.tags = { "Audio", "Zoom", "Qwen3 ASR" };
    EXPECT_EQ(sourceTag(note), QString("Zoom"));
    note.tags = { "Audio", "AssemblyAI Diarization" };
    EXPECT_EQ(sourceTag(note), std::nullopt);
    note.tags = { "audio" };
    EXPECT_EQ(sourceTag(note), QString("audio"));
}
