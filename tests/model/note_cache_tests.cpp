#include "model/note_cache.h"
#include "model/note_content.h"
#include "platform/app_paths.h"
#include "test_json.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace vesko;
using namespace Qt::StringLiterals;

namespace {

Note note(const QString &id, std::optional<Note::ProcessingMode> mode = std::nullopt)
{
    Note note;
    note.id = id;
    note.title = u"Title "_s + id;
    note.updatedAt = u"2025-03-04T10:15:30.123Z"_s;
    note.version = 3;
    note.processingMode = mode;
    note.transcript = { TranscriptSegment { u"s1"_s, 1.5, 2.5, u"Hello"_s } };
    note.extra.insert(u"futureField"_s, JSONValue::boolean(true));
    return note;
}

class NoteCacheTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_root.isValid());
        AppPaths::setRootsForTesting(m_root.filePath(u"support"_s), m_root.filePath(u"tmp"_s));
    }
    void TearDown() override { AppPaths::setRootsForTesting({}, {}); }

    QString accountsFolder() const { return m_root.filePath(u"support/Vesko/Accounts"_s); }

    static void save(NoteCache &cache, const QList<Note> &notes, std::optional<QString> cursor)
    {
        QCoro::waitFor(cache.save(notes, std::move(cursor)));
    }
    static std::optional<NoteCache::Snapshot> load(NoteCache &cache)
    {
        return QCoro::waitFor(cache.load());
    }
    static void write(const QString &path, const QByteArray &bytes)
    {
        QDir().mkpath(QFileInfo(path).path());
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }
    static QByteArray read(const QString &path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    QTemporaryDir m_root;
};

} // namespace

TEST(NoteCacheFolderTest, PlainKeysStayAndNoKeyEscapesOrCollides)
{
    const std::pair<QString, QString> cases[] = {
        { u"user-42"_s, u"user-42"_s }, { u"u/1"_s, u"u%2F1"_s },   { u"u_1"_s, u"u_1"_s },
        { u"."_s, u"%2E"_s },           { u".."_s, u"%2E%2E"_s },   { QString(), u"%"_s },
        { u"%2F"_s, u"%252F"_s },       { u"../x"_s, u"..%2Fx"_s }, { u"a.b"_s, u"a.b"_s },
    };
    QSet<QString> names;
    for (const auto &[key, folder] : cases) {
        EXPECT_EQ(NoteCache::folderName(key), folder) << qPrintable(key);
        EXPECT_TRUE(AppPaths::isSafeFileName(NoteCache::folderName(key)));
        names.insert(NoteCache::folderName(key));
    }
    EXPECT_EQ(names.size(), qsizetype(std::size(cases)));
}

TEST_F(NoteCacheTest, SavesNotesThatAreNotProcessingInTheirOrder)
{
    NoteCache cache(u"u/1"_s);
    EXPECT_EQ(cache.filePath(), accountsFolder() + u"/u%2F1/notes.json"_s);

    save(cache, { note(u"b"_s), note(u"t"_s, Note::ProcessingMode::transcribing), note(u"a"_s) },
         std::nullopt);

    const QJsonObject file = QJsonDocument::fromJson(read(cache.filePath())).object();
    const QJsonArray notes = file.value("notes"_L1).toArray();
    ASSERT_EQ(notes.size(), 2);
    EXPECT_EQ(notes.at(0)["note"_L1]["id"_L1], "b"_L1);
    EXPECT_EQ(notes.at(1)["note"_L1]["id"_L1], "a"_L1);
    EXPECT_EQ(notes.at(0)["version"_L1], 3);
    EXPECT_FALSE(notes.at(0).toObject().contains("processingMode"_L1));
    EXPECT_FALSE(file.contains("cursor"_L1));
    EXPECT_TRUE(NoteContent::parseRFC3339(file.value("savedAt"_L1).toString(),
                                          NoteContent::FractionalSeconds::Forbidden));
}

TEST_F(NoteCacheTest, LoadsBackWhatWasSaved)
{
    NoteCache cache(u"acct"_s);
    const QList<Note> saved { note(u"1"_s), note(u"2"_s) };
    save(cache, saved, u"cursor-7"_s);

    const auto snapshot = load(cache);

    ASSERT_TRUE(snapshot);
    EXPECT_EQ(snapshot->cursor, u"cursor-7"_s);
    ASSERT_EQ(snapshot->notes.size(), 2);
    EXPECT_EQ(snapshot->notes.at(0).restoredNote(), saved.at(0));
    EXPECT_EQ(snapshot->notes.at(1).restoredNote(), saved.at(1));

    save(cache, {}, std::nullopt);
    const auto empty = load(cache);
    ASSERT_TRUE(empty);
    EXPECT_TRUE(empty->notes.isEmpty());
    EXPECT_EQ(empty->cursor, std::nullopt);
}

TEST_F(NoteCacheTest, DamagedOrForeignFilesAreIgnoredAndLeftAlone)
{
    NoteCache cache(u"acct"_s);
    save(cache, { note(u"1"_s) }, u"c"_s);
    const QByteArray good = read(cache.filePath());

    const QByteArray files[] = {
        good.left(good.size() / 2),
        QByteArray(),
        "[]",
        R"({"notes":[{"note":{"title":"no id"}}],"savedAt":"2025-03-04T10:15:30Z"})",
        R"({"notes":[],"savedAt":"2025-03-04T10:15:30.250Z"})",
        R"({"notes":[],"savedAt":1741083330})",
        R"({"notes":[]})",
        R"({"notes":{},"savedAt":"2025-03-04T10:15:30Z"})",
        R"({"notes":[],"savedAt":"2025-03-04T10:15:30Z","cursor":5})",
    };
    for (const QByteArray &bytes : files) {
        write(cache.filePath(), bytes);
        EXPECT_EQ(load(cache), std::nullopt) << bytes.constData();
        EXPECT_EQ(read(cache.filePath()), bytes);
    }

    write(cache.filePath(), R"({"notes":[],"savedAt":"2025-03-04T10:15:30Z","cursor":null})");
    const auto minimal = load(cache);
    ASSERT_TRUE(minimal);
    EXPECT_EQ(minimal->savedAt, QDateTime(QDate(2025, 3, 4), QTime(10, 15, 30), Qt::UTC));
}

TEST_F(NoteCacheTest, SavesRunInTheOrderTheyWereAsked)
{
    NoteCache cache(u"acct"_s);
    std::vector<QCoro::Task<void>> saves;
    for (int i = 0; i < 20; ++i)
        saves.push_back(cache.save({ note(QString::number(i)) }, QString::number(i)));
    for (auto &task : saves)
        QCoro::waitFor(std::move(task));

    const auto snapshot = load(cache);
    ASSERT_TRUE(snapshot);
    EXPECT_EQ(snapshot->cursor, u"19"_s);
    EXPECT_EQ(snapshot->notes.at(0).note.id, u"19"_s);
}

TEST_F(NoteCacheTest, ClearRemovesOnlyThisAccountsFile)
{
    NoteCache first(u"first"_s);
    NoteCache second(u"second"_s);
    QCoro::waitFor(first.clear()); // nothing there yet
    save(first, { note(u"1"_s) }, std::nullopt);
    save(second, { note(u"2"_s) }, std::nullopt);

    QCoro::waitFor(first.clear());

    EXPECT_FALSE(QFile::exists(first.filePath()));
    EXPECT_TRUE(QFileInfo(first.filePath()).dir().exists());
    EXPECT_EQ(load(first), std::nullopt);
    ASSERT_TRUE(load(second));
    EXPECT_EQ(load(second)->notes.at(0).note.id, u"2"_s);
}

TEST_F(NoteCacheTest, NoteWithAnUnreadableListKeepsItThroughTheCache)
{
    const auto fromService = Note::fromJson(
        json(R"({"id":"n","speakers":[{"id":"s1","label":"Ann"},{"id":"s2","name":"Bo"}]})"));
    ASSERT_TRUE(fromService);
    NoteCache cache(u"acct"_s);

    save(cache, { *fromService }, std::nullopt);
    const auto snapshot = load(cache);

    ASSERT_TRUE(snapshot);
    const Note restored = snapshot->notes.at(0).restoredNote();
    EXPECT_EQ(restored, *fromService);
    EXPECT_EQ(restored.toJson().value("speakers"_L1).toArray().size(), 2);
}

// The file of unsent edits cut at any byte: every edit whose own copy ends before the cut comes
// back, whole, with the copies it was made on where its record ends before the cut too, and as
// an edit whose copies are lost where it does not; a record cut inside its edit is named by
// what is left of it; the file is moved aside as it was, and nothing else is made up.
TEST_F(NoteCacheTest, AFileOfUnsentEditsCutAnywhereCostsOnlyWhatTheCutReached)
{
    QList<NoteCache::PendingEdit> edits;
    for (const QString &id : { u"n1"_s, u"n2"_s, u"n3"_s }) {
        Note base = note(id);
        base.content = u"Agenda\nBook the room"_s;
        Note edited = base;
        edited.content = *base.content + u"\nCall Bob about "_s + id;
        Note seen = base;
        seen.version = 4;
        seen.content = u"Agenda"_s;
        edits.append({ edited, base, { edited }, { seen }, {} });
    }
    NoteCache cache(u"acct"_s);
    cache.writePending(edits);
    ASSERT_TRUE(QCoro::waitFor(cache.pendingWritten()));
    const QString path = cache.pendingFilePath();
    const QByteArray whole = read(path);

    // Where each record begins, where the copy of its edit and the edit's id and title end, and
    // where the record ends, in the order written.
    struct Record
    {
        qsizetype from, idEnd, titleEnd, editEnd, to;
    };
    QList<Record> records;
    for (qsizetype k = 0; k < edits.size(); ++k) {
        const qsizetype from = whole.indexOf("{\"note\":{\"note\":{", k ? records.last().to : 0);
        const QByteArray id = "\"id\":\"" + edits[k].note.id.toUtf8() + '"';
        const QByteArray title = "\"title\":\"" + edits[k].note.title.toUtf8() + '"';
        const qsizetype editEnd = whole.indexOf(",\"base\":", from);
        const qsizetype next = whole.indexOf("{\"note\":{\"note\":{", editEnd);
        records.append({ from, whole.indexOf(id, from) + id.size(),
                         whole.indexOf(title, from) + title.size(), editEnd,
                         next < 0 ? whole.lastIndexOf("],\"savedAt\"") : next - 1 });
    }
    for (const Record &r : records)
        ASSERT_TRUE(r.from < r.idEnd && r.idEnd < r.titleEnd && r.titleEnd < r.editEnd
                    && r.editEnd < r.to)
            << whole.constData();

    const QString folder = QFileInfo(path).path();
    for (qsizetype cut = 0; cut < whole.size(); ++cut) {
        SCOPED_TRACE(cut);
        write(path, whole.left(cut));
        const NoteCache::PendingFile read = QCoro::waitFor(cache.loadPending());

        QList<NoteCache::PendingEdit> expected;
        QList<NoteCache::PendingFile::Unreadable> unreadable;
        for (qsizetype k = 0; k < records.size(); ++k) {
            const Record &r = records[k];
            if (r.to <= cut) {
                expected.append(edits[k]);
            } else if (r.editEnd <= cut) {
                expected.append({ edits[k].note, std::nullopt, {}, {}, {}, true });
            } else if (r.from < cut) {
                unreadable.append({ r.idEnd <= cut ? edits[k].note.id : QString(),
                                    r.titleEnd <= cut ? edits[k].note.title : QString() });
            }
        }
        EXPECT_EQ(read.edits, expected);
        EXPECT_EQ(read.unreadable, unreadable);
        EXPECT_TRUE(read.damaged);
        EXPECT_TRUE(read.brokenOff);
        EXPECT_FALSE(QFile::exists(path));
        EXPECT_EQ(NoteCacheTest::read(read.setAsidePath), whole.left(cut));
        QFile::remove(read.setAsidePath);
        if (HasFailure())
            break;
    }
    ASSERT_TRUE(QDir(folder).entryList({ u"pending.json.damaged-*"_s }).isEmpty());

    write(path, whole);
    const NoteCache::PendingFile read = QCoro::waitFor(cache.loadPending());
    EXPECT_EQ(read.edits, edits);
    EXPECT_FALSE(read.damaged);
    EXPECT_TRUE(read.setAsidePath.isEmpty());
    EXPECT_EQ(NoteCacheTest::read(path), whole);
}
