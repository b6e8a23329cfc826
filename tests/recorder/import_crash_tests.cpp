// An import killed while it uploads: the next start of the account sends it again exactly once,
// and not at all when the service already has its note.
#include "recorder/unsent_imports.h"

#include "../store/store_fixture.h"

#include <QFile>
#include <QProcess>
#include <QRegularExpression>

using namespace std::chrono_literals;
using namespace vesko;
using namespace vesko::test;

namespace {

QString fieldOf(const RecordedRequest &request, const QString &name)
{
    const QRegularExpression field("Content-Disposition: form-data; name=\"" + name
                                   + "\"\r\n\r\n([^\r]*)\r\n");
    return field.match(QString::fromUtf8(request.body)).captured(1);
}

// Two seconds of a silent 8 kHz 16-bit WAV.
QByteArray silentWav()
{
    const quint32 data = 2 * 8000 * 2;
    QByteArray wav("RIFF");
    const auto le32 = [&](quint32 v) {
        for (int i = 0; i < 4; ++i)
            wav.append(char((v >> (8 * i)) & 0xff));
    };
    const auto le16 = [&](quint16 v) {
        wav.append(char(v & 0xff));
        wav.append(char(v >> 8));
    };
    le32(36 + data);
    wav.append("WAVEfmt ");
    le32(16);
    le16(1);
    le16(1);
    le32(8000);
    le32(16000);
    le16(2);
    le16(16);
    wav.append("data");
    le32(data);
    wav.append(QByteArray(int(data), '\0'));
    return wav;
}

class ImportCrashTest : public StoreTest
{
protected:
    // Starts an import in a process of its own and kills it once the service has the upload's
    // request (the answer never comes). The note id the upload carried.
    QString importAndKill(const QString &file)
    {
        service.on("POST", "/api/notes/process", FakeReply::stall());
        QProcess helper;
        helper.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        helper.start(VESKO_IMPORT_CRASH_HELPER,
                     { path("support"), path("tmp"), service.baseUrl().toString(), file });
        EXPECT_TRUE(helper.waitForStarted(30000)) << "the import's process did not start";
        const bool sent = waitUntil(
            [&] { return !requestsTo(service, "POST", "/api/notes/process").isEmpty(); });
        helper.kill(); // SIGKILL
        helper.waitForFinished(5000);
        EXPECT_TRUE(sent) << "the import never reached the service";
        return sent ? fieldOf(requestsTo(service, "POST", "/api/notes/process").first(), "noteId")
                    : QString();
    }

    QString importsFile() const { return UnsentImports::filePath("u-1"); }
};

} // namespace

TEST_F(ImportCrashTest, AKilledImportGoesUpOnceAtTheNextStart)
{
    const QString file = path("talk.wav");
    QFile wav(file);
    ASSERT_TRUE(wav.open(QIODevice::WriteOnly));
    wav.write(silentWav());
    wav.close();

    const QString noteId = importAndKill(file);
    ASSERT_TRUE(noteId.startsWith("note-")) << noteId.toStdString();
    ASSERT_TRUE(QFile::exists(importsFile())) << "the import was not kept";

    // The next start: the service never got to make the note.
    service.on("POST", "/api/notes/process", [](const RecordedRequest &request) {
        return FakeReply::json(
            200,
            QJsonObject {
                { "note", noteJson(fieldOf(request, "noteId"), fieldOf(request, "createdAt")) } });
    });
    storeWithNotes({});
    run(UnsentImports::of(store.get())->resume());
    ASSERT_TRUE(waitUntil([&] { return !QFile::exists(importsFile()); }))
        << "the kept import was never done with";
    const QList<RecordedRequest> uploads = requestsTo(service, "POST", "/api/notes/process");
    ASSERT_EQ(uploads.size(), 2);
    EXPECT_EQ(fieldOf(uploads.last(), "noteId"), noteId);
    EXPECT_EQ(fieldOf(uploads.last(), "templateId"), "meeting-minutes");
    EXPECT_EQ(fieldOf(uploads.last(), "duration"), "2");
    EXPECT_TRUE(uploads.last().body.contains(silentWav()));
    EXPECT_TRUE(store->noteById(noteId));
    EXPECT_TRUE(QFile::exists(file)) << "the user's file stays where it was";

    // Resuming again, or at a later start, sends nothing more.
    run(UnsentImports::of(store.get())->resume());
    store.reset();
    storeWithNotes({});
    run(UnsentImports::of(store.get())->resume());
    waitUntil([] { return false; }, 300ms);
    EXPECT_EQ(requestsTo(service, "POST", "/api/notes/process").size(), 2);
}

TEST_F(ImportCrashTest, AKilledImportTheServiceAlreadyHasIsNotSentAgain)
{
    const QString file = path("talk.wav");
    QFile wav(file);
    ASSERT_TRUE(wav.open(QIODevice::WriteOnly));
    wav.write(silentWav());
    wav.close();

    const QString noteId = importAndKill(file);
    ASSERT_FALSE(noteId.isEmpty());
    // The service took the upload before the process went: its note is in the feed.
    QJsonObject processing = noteJson(noteId, "2026-03-04T15:00:00Z", "Processing");
    processing.insert("status", "processing");
    storeWithNotes({ processing });
    run(UnsentImports::of(store.get())->resume());
    ASSERT_TRUE(waitUntil([&] { return !QFile::exists(importsFile()); }))
        << "the kept import was never done with";
    EXPECT_EQ(requestsTo(service, "POST", "/api/notes/process").size(), 1);
}
