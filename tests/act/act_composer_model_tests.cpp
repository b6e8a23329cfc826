#include "act_test_support.h"

#include "act/act_attachment_files.h"
#include "act/act_screen.h"
#include "service/service_errors.h"

#include <QBuffer>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QMimeDatabase>
#include <QRegularExpression>

using namespace vesko;
using namespace vesko::test;

namespace {

const QString kReadable = u"Vesko can read photos (JPEG, PNG, WebP, GIF), PDFs and text files."_s;

class ActComposerTest : public ActTest
{
public:
    void SetUp() override
    {
        ActTest::SetUp();
        ASSERT_TRUE(m_files.isValid());
        service.on("POST", "/api/agent/attachments", [this](const RecordedRequest &request) {
            if (!uploadReplies.isEmpty())
                return uploadReplies.takeFirst();
            return storedReply(request);
        });
        attachmentImageCache().clear();
    }

    // What the service answers for an upload: the stored attachment, named as it was sent.
    FakeReply storedReply(const RecordedRequest &request)
    {
        const QByteArray marker = "filename=\"";
        const qsizetype at = request.body.indexOf(marker);
        const QByteArray name = request.body.mid(
            at + marker.size(), request.body.indexOf('"', at + marker.size()) - at - marker.size());
        return FakeReply::json(
            200,
            QJsonObject { { "attachment",
                            QJsonObject { { "id", u"att-%1"_s.arg(++m_stored) },
                                          { "kind", name.endsWith(".jpg") ? "image" : "file" },
                                          { "name", QString::fromUtf8(name) },
                                          { "mime", "application/octet-stream" },
                                          { "size", 1 } } } });
    }

    QString textFile(const QString &name, qint64 size = 12)
    {
        const QString path = m_files.filePath(name);
        QFile file(path);
        file.open(QIODevice::WriteOnly);
        if (size <= 12)
            file.write(QByteArray("hello, world").left(size));
        else
            file.resize(size); // sparse: quick to make, read as zeros
        return path;
    }
    QString imageFile(const QString &name, QSize size)
    {
        QImage image(size, QImage::Format_ARGB32);
        image.fill(QColor(200, 80, 40, 128));
        const QString path = m_files.filePath(name);
        image.save(path);
        return path;
    }
    std::shared_ptr<LiveBody> holdNextUpload()
    {
        auto body = std::make_shared<LiveBody>();
        FakeReply reply = FakeReply::liveEvents(body);
        reply.headers = { { "Content-Type", "application/json" } };
        uploadReplies.append(reply);
        return body;
    }
    static void answer(LiveBody &body, const QString &id)
    {
        body.write(QJsonDocument(QJsonObject { { "attachment",
                                                 QJsonObject { { "id", id },
                                                               { "kind", "file" },
                                                               { "name", "x" },
                                                               { "mime", "text/plain" },
                                                               { "size", 1 } } } })
                       .toJson(QJsonDocument::Compact));
        body.end();
    }
    QStringList states() const
    {
        QStringList list;
        for (const ActDraftAttachment &draft : model->composer()->attachments())
            list.append(rawValue(draft.state));
        return list;
    }
    qsizetype uploads() const { return requestsTo("POST", "/api/agent/attachments").size(); }

    QTemporaryDir m_files;
    QList<FakeReply> uploadReplies;
    int m_stored = 0;
};

TEST_F(ActComposerTest, RefusedTypesAndTheLimitOfSix)
{
    startOn({});
    model->composer()->addFiles({ m_files.filePath("song.mp3") });
    EXPECT_EQ(model->toast(), u"song.mp3 can\u2019t be read. "_s + kReadable);
    EXPECT_TRUE(model->composer()->attachments().isEmpty());

    for (int i = 0; i < 4; ++i)
        holdNextUpload();
    model->composer()->addFiles({ textFile("a.txt"), m_files.filePath("clip.mov") });
    EXPECT_EQ(model->toast(), kReadable);
    EXPECT_EQ(model->composer()->attachments().size(), 1);
    model->composer()->addFiles({ textFile("b.md"), textFile("c.csv"), textFile("d.json") });
    EXPECT_EQ(model->composer()->attachments().size(), 4);

    model->composer()->addFiles({ textFile("e.yml"), textFile("f.log"), textFile("g.ics") });
    EXPECT_EQ(model->toast(), u"Up to 6 at a time, so only the first 2 were added"_s);
    EXPECT_EQ(model->composer()->attachments().size(), 6);
    EXPECT_EQ(model->composer()->attachments().last().name, u"f.log"_s);
    model->composer()->addFiles({ textFile("h.txt") });
    EXPECT_EQ(model->toast(), u"Up to 6 at a time"_s);
    EXPECT_EQ(model->composer()->attachments().size(), 6);
}

TEST_F(ActComposerTest, APhotoGoesAsAJpegAndItsThumbnailIsKept)
{
    startOn({});
    model->composer()->addFiles({ imageFile("shot.png", QSize(3000, 1500)) });
    ASSERT_EQ(model->composer()->attachments().size(), 1);
    EXPECT_EQ(model->composer()->attachments().first().kind, ConversationAttachment::Kind::image);
    EXPECT_EQ(model->composer()->attachments().first().state, ActDraftAttachment::State::preparing);
    ASSERT_TRUE(waitUntil([&] { return states() == QStringList { "ready" }; }));

    const RecordedRequest upload = requestsTo("POST", "/api/agent/attachments").first();
    EXPECT_TRUE(upload.body.contains("filename=\"shot.jpg\""));
    EXPECT_TRUE(upload.body.contains("Content-Type: image/jpeg"));
    EXPECT_TRUE(upload.body.contains("name=\"width\"\r\n\r\n2048\r\n"));
    EXPECT_TRUE(upload.body.contains("name=\"height\"\r\n\r\n1024\r\n"));
    const ActDraftAttachment &draft = model->composer()->attachments().first();
    EXPECT_EQ(draft.name, u"shot.jpg"_s);
    EXPECT_EQ(draft.size, draft.upload->data.size());
    QImage sent;
    ASSERT_TRUE(sent.loadFromData(draft.upload->data, "JPEG"));
    EXPECT_EQ(sent.size(), QSize(2048, 1024));
    ASSERT_TRUE(attachmentImageCache().image(draft.attachment->id));
    EXPECT_FALSE(attachmentImageCache().image(draft.attachment->id)->isNull());
}

TEST_F(ActComposerTest, AnImageThatDoesNotDecodeGoesAsItsFile)
{
    startOn({});
    const QString path = textFile("broken.png");
    model->composer()->addFiles({ path });
    ASSERT_TRUE(waitUntil([&] { return states() == QStringList { "ready" }; }));
    const RecordedRequest upload = requestsTo("POST", "/api/agent/attachments").first();
    EXPECT_TRUE(upload.body.contains("filename=\"broken.png\""));
    EXPECT_TRUE(upload.body.contains("Content-Type: image/png"));
    EXPECT_TRUE(upload.body.contains("hello, world"));
    EXPECT_FALSE(upload.body.contains("name=\"width\""));
}

TEST_F(ActComposerTest, FilesUpToTwentyMegabytes)
{
    startOn({});
    model->composer()->addFiles({ textFile("exact.txt", ActAttachmentFiles::kFileLimit) });
    ASSERT_TRUE(waitUntil([&] { return states() == QStringList { "ready" }; }, 20s));
    EXPECT_GT(requestsTo("POST", "/api/agent/attachments").first().body.size(),
              ActAttachmentFiles::kFileLimit);

    model->composer()->removeAttachment(model->composer()->attachments().first().id);
    model->composer()->addFiles({ textFile("over.txt", ActAttachmentFiles::kFileLimit + 1) });
    ASSERT_TRUE(waitUntil([&] { return model->composer()->attachments().isEmpty(); }));
    EXPECT_EQ(model->toast(), u"Files can be up to 20 MB"_s);
    EXPECT_EQ(uploads(), 1);

    // The limits of prepared uploads, photos included.
    const auto upload = [](ConversationAttachment::Kind kind, qint64 size) {
        ActUpload prepared;
        prepared.kind = kind;
        prepared.data = QByteArray(size, 'x');
        return ActAttachmentFiles::sizeLimitError(prepared);
    };
    EXPECT_FALSE(upload(ConversationAttachment::Kind::image, ActAttachmentFiles::kPhotoLimit));
    EXPECT_EQ(upload(ConversationAttachment::Kind::image, ActAttachmentFiles::kPhotoLimit + 1),
              u"Photos can be up to 10 MB"_s);
    EXPECT_FALSE(upload(ConversationAttachment::Kind::file, ActAttachmentFiles::kPhotoLimit + 1));
}

TEST_F(ActComposerTest, AFileThatCannotBeReadCannotBeRetried)
{
    startOn({});
    const QString gone = m_files.filePath("gone.txt");
    QFile::link(m_files.filePath("nowhere.txt"), gone);
    model->composer()->addFiles({ gone });
    ASSERT_TRUE(waitUntil([&] { return states() == QStringList { "failed" }; }));
    EXPECT_EQ(model->composer()->attachments().first().failure, u"Couldn\u2019t read this file"_s);
    model->composer()->retryUpload(model->composer()->attachments().first().id);
    settle();
    EXPECT_EQ(uploads(), 0);
    EXPECT_EQ(states(), QStringList { "failed" });
}

TEST_F(ActComposerTest, ARemovedAttachmentDropsItsLateResult)
{
    startOn({});
    auto held = holdNextUpload();
    model->composer()->addFiles({ textFile("a.txt") });
    ASSERT_TRUE(waitUntil([&] { return held->isOpen(); }));
    EXPECT_EQ(states(), QStringList { "uploading" });
    model->composer()->removeAttachment(model->composer()->attachments().first().id);
    answer(*held, u"att-late"_s);
    settle(200ms);
    EXPECT_TRUE(model->composer()->attachments().isEmpty());
}

TEST_F(ActComposerTest, AWaitingSendGoesOutOnceNothingUploads)
{
    startOn({});
    auto first = holdNextUpload();
    auto second = holdNextUpload();
    model->composer()->addFiles({ textFile("a.txt"), textFile("b.txt") });
    ASSERT_TRUE(waitUntil([&] { return first->isOpen() && second->isOpen(); }));
    model->composer()->setText(u"see attached"_s);
    agentReplies.append(FakeReply::stall());
    model->turns()->send(std::nullopt);
    EXPECT_TRUE(model->composer()->sendWaiting());
    EXPECT_TRUE(model->messages().isEmpty());

    answer(*first, u"att-a"_s);
    ASSERT_TRUE(waitUntil([&] { return states().contains(u"ready"_s); }));
    EXPECT_TRUE(model->messages().isEmpty());
    model->composer()->setText(u"see both attached"_s); // the text it holds when it goes
    answer(*second, u"att-b"_s);
    ASSERT_TRUE(waitUntil([&] { return model->messages().size() == 1; }));
    EXPECT_FALSE(model->composer()->sendWaiting());
    const ActMessage &sent = model->messages().first();
    EXPECT_EQ(sent.text, u"see both attached"_s);
    ASSERT_EQ(sent.attachments.size(), 2);
    // In the composer's order, whichever upload finished first.
    QJsonArray sentIds;
    for (const ConversationAttachment &attachment : sent.attachments)
        sentIds.append(attachment.id);
    EXPECT_EQ(QSet<QString>({ sentIds.at(0).toString(), sentIds.at(1).toString() }),
              QSet<QString>({ u"att-a"_s, u"att-b"_s }));
    EXPECT_TRUE(model->composer()->attachments().isEmpty());
    ASSERT_TRUE(waitUntil([&] { return agentBatches().size() == 1; }));
    EXPECT_EQ(requestsTo("POST", "/api/agent")
                  .first()
                  .json()
                  .value("messages")
                  .toArray()
                  .first()
                  .toObject()
                  .value("attachments")
                  .toArray(),
              sentIds);

    // The only upload still running is removed: the waiting send goes out without it.
    auto third = holdNextUpload();
    model->composer()->addFiles({ textFile("c.txt") });
    ASSERT_TRUE(waitUntil([&] { return third->isOpen(); }));
    model->composer()->setText(u"never mind the file"_s);
    model->turns()->send(std::nullopt);
    EXPECT_TRUE(model->composer()->sendWaiting());
    model->composer()->removeAttachment(model->composer()->attachments().first().id);
    EXPECT_EQ(model->messages().size(), 2);
    EXPECT_TRUE(model->messages().last().attachments.isEmpty());
}

TEST_F(ActComposerTest, AFailedUploadBlocksComposerSendsUntilRetried)
{
    startOn({});
    uploadReplies.append(FakeReply::json(413, QJsonObject()));
    model->composer()->addFiles({ textFile("big.txt") });
    ASSERT_TRUE(waitUntil([&] { return states() == QStringList { "failed" }; }));
    EXPECT_EQ(model->composer()->attachments().first().failure, u"Too large to send"_s);
    EXPECT_TRUE(model->composer()->canSend());

    model->composer()->setText(u"with the file"_s);
    model->turns()->send(std::nullopt);
    EXPECT_EQ(model->toast(), u"Remove or retry the attachments that didn\u2019t upload"_s);
    EXPECT_FALSE(model->composer()->sendWaiting());
    EXPECT_TRUE(model->messages().isEmpty());

    // A given text is not held back, and leaves the composer as it is.
    agentReplies.append(FakeReply::stall());
    model->turns()->sendText(u"a quick aside"_s);
    EXPECT_EQ(model->messages().size(), 1);
    EXPECT_EQ(model->composer()->text(), u"with the file"_s);
    EXPECT_EQ(model->composer()->attachments().size(), 1);

    model->composer()->retryUpload(model->composer()->attachments().first().id);
    EXPECT_EQ(states(), QStringList { "uploading" });
    ASSERT_TRUE(waitUntil([&] { return states() == QStringList { "ready" }; }));
    model->turns()->send(std::nullopt);
    EXPECT_EQ(model->messages().size(), 2);
    EXPECT_EQ(model->messages().last().attachments.size(), 1);
}

TEST_F(ActComposerTest, TogglingANoteTwiceDetachesIt)
{
    model->composer()->toggleAttached(u"n1"_s);
    model->composer()->toggleAttached(u"n2"_s);
    model->composer()->toggleAttached(u"n1"_s);
    EXPECT_EQ(model->composer()->attachedIds(), QStringList { u"n2"_s });
}

TEST(ActAttachmentFilesTest, SavedAttachmentsStayInTheirFolder)
{
    QTemporaryDir root;
    AppPaths::setRootsForTesting(root.filePath("support"), root.filePath("tmp"));
    const auto save = [](const QString &id, const QString &name) {
        ConversationAttachment attachment;
        attachment.id = id;
        attachment.name = name;
        return saveAttachmentToTemporaryFile("bytes", attachment);
    };
    const QString base = AppPaths::temporary() + u"/vesko-act-attachments/"_s;
    EXPECT_EQ(save(u"a/b"_s, u"x/y:z.txt"_s), base + u"a_b/x-y-z.txt"_s);
    EXPECT_EQ(save(u"att-1"_s, u".env"_s), base + u"att-1/attachment"_s);
    EXPECT_EQ(save(u"att-1"_s, QString()), base + u"att-1/attachment"_s);
    // Blanks around a name are no part of it; a name of blanks, or one that is hidden once
    // trimmed, is saved under the stand-in name.
    EXPECT_EQ(save(u"att-2"_s, u"   "_s), base + u"att-2/attachment"_s);
    EXPECT_EQ(save(u"att-2"_s, u"\n\t"_s), base + u"att-2/attachment"_s);
    EXPECT_EQ(save(u"att-2"_s, u" ../notes"_s), base + u"att-2/attachment"_s);
    EXPECT_EQ(save(u"att-2"_s, u"  Q3 plan.pdf \n"_s), base + u"att-2/Q3 plan.pdf"_s);
    EXPECT_EQ(save(u"att-2"_s, u"Q3 plan.pdf"_s), base + u"att-2/Q3 plan.pdf"_s);
    EXPECT_EQ(QDir(base + u"att-2"_s).entryList(QDir::Files | QDir::Hidden),
              (QStringList { u"attachment"_s, u"Q3 plan.pdf"_s }));
    // An id that names no folder of its own, or the folder above, is refused before anything
    // is written.
    for (const QString &id : { QString(), u"."_s, u".."_s }) {
        EXPECT_THROW(save(id, u"file.txt"_s), FileError) << qPrintable(id);
    }
    EXPECT_FALSE(QFile::exists(base + u"file.txt"_s));
    EXPECT_FALSE(QFile::exists(AppPaths::temporary() + u"/file.txt"_s));
    const auto folder = QFileInfo(base + u"att-1"_s).permissions();
    EXPECT_EQ(folder & (QFileDevice::ReadOther | QFileDevice::ReadGroup), 0);
}

// What can be dropped on the composer can be chosen in its file chooser, and nothing else: the
// chooser's patterns and the check of a dropped file are one list.
TEST(ActAttachmentFilesTest, TheChooserOffersWhatCanBeDropped)
{
    const QStringList &patterns = ActAttachmentFiles::chooserPatterns();
    for (const QString &pattern : patterns) {
        const QString path = pattern.startsWith("*."_L1) ? u"/nonexistent/file"_s + pattern.mid(1)
                                                         : u"/nonexistent/"_s + pattern;
        EXPECT_TRUE(ActAttachmentFiles::isSupported(path)) << qPrintable(pattern);
    }
    const QMimeDatabase database;
    static const QRegularExpression plain(u"^[A-Za-z0-9_+.-]+$"_s);
    for (const QMimeType &type : database.allMimeTypes()) {
        for (const QString &suffix : type.suffixes()) {
            if (!plain.match(suffix).hasMatch())
                continue;
            if (ActAttachmentFiles::isSupported(u"/nonexistent/file."_s + suffix))
                EXPECT_TRUE(patterns.contains(u"*."_s + suffix)) << qPrintable(suffix);
        }
    }
    for (const char *pattern : { "*.jpg", "*.JPG", "*.heic", "*.svg", "*.pdf", "*.txt", "*.py",
                                 "*.md", "*.srt", "*.vtt", "*.log", "*.tsv", "*.ics", "*.yml" })
        EXPECT_TRUE(patterns.contains(QLatin1String(pattern))) << pattern;
    for (const char *pattern : { "*.zip", "*.mp3", "*.docx" })
        EXPECT_FALSE(patterns.contains(QLatin1String(pattern))) << pattern;

    // The dialog's one filter holds them all.
    const QStringList filters = ActScreen::fileDialogFilters();
    ASSERT_EQ(filters.size(), 1);
    const QRegularExpressionMatch listed = QRegularExpression(u"\\((.*)\\)$"_s).match(filters[0]);
    ASSERT_TRUE(listed.hasMatch()) << qPrintable(filters[0]);
    EXPECT_EQ(listed.captured(1).split(u' '), patterns);
}

TEST(ActAttachmentFilesTest, WhichFilesAreRead)
{
    struct Case
    {
        const char *name;
        bool supported;
        bool image;
    };
    const Case cases[] = {
        { "a.jpg", true, true },   { "a.webp", true, true },        { "a.pdf", true, false },
        { "a.txt", true, false },  { "a.md", true, false },         { "a.csv", true, false },
        { "a.tsv", true, false },  { "a.json", true, false },       { "a.xml", true, false },
        { "a.yaml", true, false }, { "a.ics", true, false },        { "a.srt", true, false },
        { "a.vtt", true, false },  { "a.log", true, false },        { "a.mp3", false, false },
        { "a.zip", false, false }, { "noextension", false, false },
    };
    for (const Case &c : cases) {
        const QString path = u"/nonexistent/"_s + QString::fromLatin1(c.name);
        EXPECT_EQ(ActAttachmentFiles::isSupported(path), c.supported) << c.name;
        EXPECT_EQ(ActAttachmentFiles::isImage(path), c.image) << c.name;
    }
    EXPECT_EQ(ActAttachmentFiles::mimeType(u"a.pdf"_s), u"application/pdf"_s);
    EXPECT_EQ(ActAttachmentFiles::mimeType(u"a.unknownthing"_s), u"application/octet-stream"_s);
}

} // namespace
