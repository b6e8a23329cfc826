/*
 * Exercises the folder-per-recording storage: reading and writing manifests, listing what is
 * pending for a user, deleting, locking, and staying inside the root folder. Tests either create a
 * recording through the store, which makes it live and locked, or write a folder by hand to
 * imitate one left by an earlier run. A folder is offered as pending or removed by the bulk delete
 * only if its manifest is readable, belongs to the user and names that folder, and nobody holds
 * it. The live state is shared between stores over the same root, so several tests open a second
 * store to observe it.
 */
#include "recording/recording_store.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace vesko;

namespace {

// The optional meeting name, the state, the attempts and the duration keep their defaults; tests
// set those they need.
RecordingManifest manifestFor(const QString &id, const QString &user = "user-1",
                              const QString &createdAt = "2026-03-02T10:00:00.000Z")
{
    RecordingManifest manifest;
    manifest.id = id;
    manifest.userId = user;
    manifest.createdAt = createdAt;
    manifest.templateId = "default-summary";
    manifest.templateName = "Default Summary";
    return manifest;
}

// Creates the parent folders too, so tests can describe a layout by its files alone. An existing
// file is truncated, and a link at the path would be followed.
void writeFile(const QString &path, const QByteArray &content)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(content);
}

// Members initialize in order: the temporary folder, the root path inside it, then the store. The
// root itself is not created here, and leaving a level above it lets tests place files just
// outside the root and check that they survive.
class RecordingStoreTest : public ::testing::Test
{
protected:
    QTemporaryDir dir;
    QString root = dir.path() + "/Recordings";
    RecordingStore store { root };

    // A folder left by an earlier run: written by hand, not live.
    void leave(const RecordingManifest &manifest, const QString &folder = {})
    {
        // Passing a folder name makes it possible to store a manifest whose id disagrees with
        // where it lies.
        writeFile(root + "/" + (folder.isEmpty() ? manifest.id : folder) + "/manifest.json",
                  manifest.toJson());
    }

    // Keeps the order in which the store returned the recordings, so comparisons check sorting as
    // well as selection.
    QStringList pendingIds(const QString &user = "user-1")
    {
        QStringList ids;
        for (const auto &manifest : store.pendingRecordings(user))
            ids << manifest.id;
        return ids;
    }
};

} // namespace

TEST(RecordingManifestTest, WritesSortedKeysAndLeavesOutAnAbsentName)
{
    auto manifest = manifestFor("abc");
    const QByteArray json = manifest.toJson();
    EXPECT_FALSE(json.contains("meetingName"));
    EXPECT_LT(json.indexOf("\"attempts\""), json.indexOf("\"createdAt\""));
    EXPECT_LT(json.indexOf("\"templateName\""), json.indexOf("\"userId\""));

    // Sets the optional name and changes other fields, so the round trip below has to carry them
    // through the text.
    manifest.meetingName = "Zoom";
    manifest.state = RecordingManifest::State::Finished;
    manifest.durationSeconds = 90;
    EXPECT_TRUE(manifest.toJson().contains("\"meetingName\": \"Zoom\""));
    // The parser returns an optional, so this fails on a refused manifest as well as on a
    // differing field.
    EXPECT_EQ(RecordingManifest::fromJson(manifest.toJson()), manifest);
}

TEST(RecordingManifestTest, ReadsStrictly)
{
    const QJsonObject good = QJsonDocument::fromJson(manifestFor("abc").toJson()).object();
    // Changes one key of an otherwise valid manifest, so a refusal can be put down to that key. An
    // undefined value removes the key, which is different from setting it to null.
    auto with = [&](const QString &key, const QJsonValue &value) {
        QJsonObject object = good;
        if (value.isUndefined())
            object.remove(key);
        else
            object.insert(key, value);
        return RecordingManifest::fromJson(QJsonDocument(object).toJson());
    };
    // Null is accepted for the meeting name alone, where it means the same as a missing key; the
    // user id below must not be null.
    EXPECT_TRUE(with("meetingName", QJsonValue::Null).has_value());
    EXPECT_FALSE(with("meetingName", QJsonValue::Null)->meetingName.has_value());
    EXPECT_TRUE(with("extra", "ignored").has_value());
    EXPECT_FALSE(with("attempts", QJsonValue::Undefined).has_value());
    EXPECT_FALSE(with("state", "uploading").has_value());
    // Numbers are not converted from text, and 2.5 is refused rather than rounded to whole
    // seconds.
    EXPECT_FALSE(with("durationSeconds", "90").has_value());
    EXPECT_FALSE(with("durationSeconds", 2.5).has_value());
    EXPECT_FALSE(with("meetingName", 3).has_value());
    EXPECT_FALSE(with("userId", QJsonValue::Null).has_value());
    // Valid JSON that is no object, then text cut off in the middle: both yield no manifest
    // instead of throwing.
    EXPECT_FALSE(RecordingManifest::fromJson("[]").has_value());
    EXPECT_FALSE(RecordingManifest::fromJson("{\"id\":").has_value());
}

TEST(RecordingManifestTest, RecordingIdRule)
{
    // Letters, digits and hyphens are accepted, up to 64 characters. Excluding dots and slashes
    // means that an id cannot name a parent folder or a nested path.
    EXPECT_TRUE(isValidRecordingId("0b8f1c2e-4d5a-4b6c-8d7e-9f0a1b2c3d4e"));
    EXPECT_TRUE(isValidRecordingId(QString(64, 'a')));
    EXPECT_FALSE(isValidRecordingId(QString(65, 'a')));
    for (const char *bad : { "", "a b", "a.b", "..", "a/b", "caf\xc3\xa9", "a_b" })
        EXPECT_FALSE(isValidRecordingId(QString::fromUtf8(bad))) << bad;
}

TEST_F(RecordingStoreTest, FreshInstallationHasNothing)
{
    // Listing and deleting must cope with a root that does not exist yet, and must not create it
    // as a side effect.
    EXPECT_TRUE(store.pendingRecordings("user-1").empty());
    store.deleteAll("user-1");
    EXPECT_FALSE(QFileInfo::exists(root));
}

TEST_F(RecordingStoreTest, CreateMakesAPrivateLiveFolder)
{
    const QString folder = store.create(manifestFor("rec-1"));

    // The mask covers the owner, user, group and other bits. Qt reports the current user's access
    // in separate user bits, so a folder open to its owner alone shows both sets, with group and
    // other empty.
    EXPECT_EQ(folder, root + "/rec-1");
    EXPECT_EQ(QFileInfo(folder).permissions() & 0x7777,
              QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner
                  | QFileDevice::ReadUser | QFileDevice::WriteUser | QFileDevice::ExeUser);
    EXPECT_EQ(store.readManifest("rec-1"), manifestFor("rec-1"));
    EXPECT_TRUE(store.isLive("rec-1"));
    // While the recording is live it is neither offered nor deleted, although its manifest is
    // valid and belongs to this user.
    EXPECT_TRUE(pendingIds().isEmpty());
    store.deleteAll("user-1");
    EXPECT_TRUE(QFileInfo::exists(folder));

    // Ending the live state is all it takes for the folder to become pending.
    store.endLive("rec-1");
    EXPECT_EQ(pendingIds(), QStringList { "rec-1" });
}

TEST_F(RecordingStoreTest, CreateRefusesAnIdThatIsNoFolderName)
{
    for (const char *bad : { "../outside", "a/b", "" })
        EXPECT_THROW(store.create(manifestFor(bad)), RecordingStorageError) << bad;
    EXPECT_FALSE(QFileInfo::exists(dir.path() + "/outside"));
}

TEST_F(RecordingStoreTest, PendingListsOnlyTheUsersOwnValidFolders)
{
    // The folders are written out of order below, but must come back oldest first: 1 March 09:00,
    // 2 March 09:00, then the default time of 2 March 10:00.
    auto old = manifestFor("old", "user-1", "2026-03-01T09:00:00.000Z");
    auto recent = manifestFor("recent", "user-1", "2026-03-02T09:00:00.000Z");
    auto twice = manifestFor("twice");
    // Two attempts still leave the recording on offer; with three it is no longer listed.
    twice.attempts = 2;
    auto thrice = manifestFor("thrice");
    thrice.attempts = 3;
    leave(recent);
    leave(old);
    leave(twice);
    leave(thrice);
    leave(manifestFor("someone-else", "user-2"));
    // Folder and manifest agree in these two, so it is the id rule that excludes them: one has a
    // space, the other 65 characters.
    leave(manifestFor("with space"), "with space");
    leave(manifestFor(QString(65, 'x')), QString(65, 'x'));
    writeFile(root + "/broken/manifest.json", "{");
    writeFile(root + "/no-manifest/mic.pcm", "xx");

    EXPECT_EQ(pendingIds(), (QStringList { "old", "recent", "twice" }));
    EXPECT_EQ(pendingIds("user-2"), QStringList { "someone-else" });
}

TEST_F(RecordingStoreTest, ManifestMustNameItsOwnFolder)
{
    // A manifest copied into another folder, or naming a path outside the root, is not trusted:
    // recovery and deletion work on the folder name and never follow the manifest's id.
    QDir(dir.path()).mkpath("victim");
    // The folder lies beside the root, exactly where the id "../victim" would lead if it were
    // appended to the root path.
    writeFile(dir.path() + "/victim/keep.txt", "keep");
    leave(manifestFor("../victim"), "copied");
    leave(manifestFor("elsewhere"), "moved");

    EXPECT_TRUE(pendingIds().isEmpty());
    store.deleteAll("user-1");
    EXPECT_TRUE(QFileInfo::exists(root + "/copied/manifest.json"));
    EXPECT_TRUE(QFileInfo::exists(root + "/moved/manifest.json"));
    EXPECT_TRUE(QFileInfo::exists(dir.path() + "/victim/keep.txt"));
    // Reading a single manifest applies the same check as listing.
    EXPECT_FALSE(store.readManifest("copied").has_value());
}

TEST_F(RecordingStoreTest, DeleteAllRemovesOnlyTheUsersReadableNotLiveFolders)
{
    auto thrice = manifestFor("thrice");
    // Too many attempts to be listed as pending, yet still the user's data, so the bulk delete has
    // to remove it.
    thrice.attempts = 3;
    leave(manifestFor("mine"));
    leave(thrice);
    leave(manifestFor("theirs", "user-2"));
    // Without a readable manifest there is no telling whose recording this is, so it must stay.
    writeFile(root + "/broken/manifest.json", "not json");
    store.create(manifestFor("live"));

    store.deleteAll("user-1");

    EXPECT_FALSE(QFileInfo::exists(root + "/mine"));
    EXPECT_FALSE(QFileInfo::exists(root + "/thrice"));
    EXPECT_TRUE(QFileInfo::exists(root + "/theirs"));
    EXPECT_TRUE(QFileInfo::exists(root + "/broken"));
    EXPECT_TRUE(QFileInfo::exists(root + "/live"));
}

TEST_F(RecordingStoreTest, DiscardIgnoresNamesThatAreNoRecordingIds)
{
    // This folder really exists inside the root, so only the id rule keeps it from being removed.
    writeFile(root + "/a.b/manifest.json", "{}");
    // Lies beside the root, where "../keep" points. The bare ".." would take the whole temporary
    // folder with it.
    writeFile(dir.path() + "/keep/file", "x");
    store.discard("a.b");
    store.discard("../keep");
    store.discard("..");
    EXPECT_TRUE(QFileInfo::exists(root + "/a.b/manifest.json"));
    EXPECT_TRUE(QFileInfo::exists(dir.path() + "/keep/file"));

    store.create(manifestFor("gone"));
    // Discarding works on a live recording without ending it first, and clears its live state too.
    store.discard("gone");
    EXPECT_FALSE(QFileInfo::exists(root + "/gone"));
    EXPECT_FALSE(store.isLive("gone"));
    store.discard("gone"); // a missing folder is no error
}

TEST_F(RecordingStoreTest, ManifestWriteIsAtomicAndPrivate)
{
    store.create(manifestFor("rec"));
    auto manifest = manifestFor("rec");
    manifest.durationSeconds = 10;
    store.writeManifest(manifest);

    EXPECT_EQ(store.readManifest("rec")->durationSeconds, 10);
    // These bits are group and other; neither may have access to the manifest.
    EXPECT_EQ(QFileInfo(root + "/rec/manifest.json").permissions() & 0x0077, 0);
    // The manifest and the folder's lock file, no temporary left behind.
    EXPECT_EQ(QDir(root + "/rec").entryList(QDir::Files | QDir::Hidden, QDir::Name),
              (QStringList { ".lock", "manifest.json" }));

    // A folder that is gone: the write fails and creates nothing.
    EXPECT_THROW(store.writeManifest(manifestFor("missing")), RecordingStorageError);
    EXPECT_FALSE(QFileInfo::exists(root + "/missing"));
}

TEST_F(RecordingStoreTest, StoresOverOneRootShareTheRecordingsBeingWritten)
{
    store.create(manifestFor("live"));
    RecordingStore other { dir.path() + "/./Recordings/" }; // the same folder, spelled otherwise

    // Live recordings are matched by the folder they are in, not by store object or path spelling.
    // Otherwise this call would delete a recording that another store is still writing.
    other.deleteAll("user-1");
    EXPECT_TRUE(QFileInfo::exists(root + "/live"));
    EXPECT_TRUE(other.pendingRecordings("user-1").empty());
    EXPECT_TRUE(other.isLive("live"));

    store.endLive("live");
    ASSERT_EQ(other.pendingRecordings("user-1").size(), 1u);
    // The same id under a different root is a different recording, so making it live must not
    // affect the first store.
    QTemporaryDir elsewhere;
    RecordingStore unrelated { elsewhere.path() };
    unrelated.create(manifestFor("live"));
    EXPECT_FALSE(store.isLive("live"));
}

TEST_F(RecordingStoreTest, ALockedFolderIsNeitherOfferedNorDeleted)
{
    const auto mine = manifestFor("11111111-1111-4111-8111-111111111111");
    const auto theirs = manifestFor("22222222-2222-4222-8222-222222222222");
    leave(mine);
    leave(theirs);
    // Another holder works on `theirs`: another process, or another pass of this one (a second
    // descriptor conflicts just the same).
    RecordingStore other { root };
    // The result converts to false when the folder is already locked; otherwise the lock lasts as
    // long as the returned object.
    auto held = other.tryLock(theirs.id);
    ASSERT_TRUE(held);
    EXPECT_FALSE(store.tryLock(theirs.id)) << "one holder at a time";

    // A held lock hides the folder from listing and protects it from deletion, just as a live
    // recording is protected.
    EXPECT_EQ(pendingIds(), QStringList { mine.id });
    store.deleteAll("user-1");
    EXPECT_FALSE(QFileInfo::exists(root + "/" + mine.id));
    EXPECT_TRUE(QFileInfo::exists(root + "/" + theirs.id + "/manifest.json"));

    held.reset();
    EXPECT_EQ(pendingIds(), QStringList { theirs.id }) << "offered once the holder let go";
}

TEST_F(RecordingStoreTest, TheRecorderHoldsTheLockUntilTheRecordingEnds)
{
    const auto manifest = manifestFor("33333333-3333-4333-8333-333333333333");
    store.create(manifest);
    // Creating the recording took the lock, so even the same store cannot take it a second time.
    EXPECT_FALSE(store.tryLock(manifest.id));
    // Whoever goes on with the recording after it stopped keeps the lock past its end.
    auto kept = store.liveLock(manifest.id);
    ASSERT_TRUE(kept);
    // This gives up the store's own hold only. The handle taken before it still keeps the folder
    // locked, so there is no gap in which another process could pick the recording up.
    store.endLive(manifest.id);
    EXPECT_TRUE(pendingIds().isEmpty());
    kept.reset();
    EXPECT_EQ(pendingIds(), QStringList { manifest.id });
}

TEST_F(RecordingStoreTest, NothingFollowsALinkOutOfTheRoot)
{
    // Somewhere else: a folder that looks like a recording, and a file worth keeping.
    const QString outside = dir.path() + "/elsewhere";
    // The manifest is valid and its id equals the name of the link, so the link itself is the only
    // reason to refuse the folder.
    const auto lure = manifestFor("44444444-4444-4444-8444-444444444444");
    writeFile(outside + "/manifest.json", lure.toJson());
    writeFile(outside + "/mic.pcm", QByteArray(48000, '\x10'));
    writeFile(dir.path() + "/precious.txt", "keep me");
    QDir().mkpath(root);
    ASSERT_TRUE(QFile::link(outside, root + "/" + lure.id));

    EXPECT_TRUE(pendingIds().isEmpty()) << "a linked folder is no recording";
    // Both ways of deleting are tried, since either would empty the outside folder if it followed
    // the link.
    store.deleteAll("user-1");
    store.discard(lure.id);
    EXPECT_TRUE(QFileInfo::exists(outside + "/manifest.json"));
    EXPECT_TRUE(QFileInfo::exists(outside + "/mic.pcm"));
    EXPECT_THROW(store.mixRecording(lure.id), RecordingStorageError);

    // Inside a real folder, links stand for nothing: a linked manifest is no manifest, a linked
    // track is silence, and a linked mix is never handed over for upload.
    const auto real = manifestFor("55555555-5555-4555-8555-555555555555");
    QDir().mkpath(root + "/" + real.id);
    ASSERT_TRUE(QFile::link(outside + "/manifest.json", root + "/" + real.id + "/manifest.json"));
    EXPECT_FALSE(store.readManifest(real.id));
    // The link has to go before a real manifest is written, because opening it for writing would
    // overwrite the file outside the root.
    QFile::remove(root + "/" + real.id + "/manifest.json");
    leave(real);
    ASSERT_TRUE(QFile::link(outside + "/mic.pcm", root + "/" + real.id + "/mic.pcm"));
    // A non-empty recording.m4a normally counts as a finished mix and is reused. Followed here, it
    // would hand out a file from outside the root.
    ASSERT_TRUE(QFile::link(dir.path() + "/precious.txt", root + "/" + real.id + "/recording.m4a"));
    // The only track is a link, which leaves nothing to mix.
    EXPECT_THROW(store.mixRecording(real.id), RecordingStore::MixError);
    // 48000 bytes are 24000 samples, one second, and now give the mix a real track to work with.
    writeFile(root + "/" + real.id + "/system.pcm", QByteArray(48000, '\x10'));
    const auto mixed = store.mixRecording(real.id);
    EXPECT_EQ(mixed.filePath, root + "/" + real.id + "/recording.m4a");
    EXPECT_FALSE(QFileInfo(mixed.filePath).isSymLink()) << "a fresh mix, not the linked file";
    EXPECT_EQ(mixed.durationSeconds, 1);

    // Removes the folder together with the links in it, but not the files they point to.
    store.discard(real.id);
    EXPECT_FALSE(QFileInfo::exists(root + "/" + real.id));
    EXPECT_TRUE(QFileInfo::exists(dir.path() + "/precious.txt"));
    EXPECT_TRUE(QFileInfo::exists(outside + "/mic.pcm"));
}
