#include "platform/appcast.h"
#include "platform/update_archive.h"
#include "platform/update_installer.h"
#include "platform/update_version.h"
#include "support/update_test_support.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>

using namespace vesko;
using namespace vesko::test;

namespace {

QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool writeFile(const QString &path, const QByteArray &bytes, QFile::Permissions permissions = {})
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    file.write(bytes);
    file.close();
    return permissions == QFile::Permissions() || file.setPermissions(permissions);
}

QStringList filesUnder(const QString &root)
{
    QStringList files;
    QDirIterator it(root, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext())
        files.append(QDir(root).relativeFilePath(it.next()));
    files.sort();
    return files;
}

} // namespace

TEST(UpdateVersionTest, ComparesNumberByNumber)
{
    struct Case
    {
        const char *left;
        const char *right;
        std::optional<int> expected;
    };
    const Case cases[] = {
        { "1.10", "1.9", 1 },
        { "2.0", "10.0", -1 },
        { "1.2", "1.2.0", 0 },
        { "1.2.0.1", "1.2", 1 },
        { "0.1.0", "0.1.0", 0 },
        // Not build versions: never newer, never older.
        { "2.0-beta", "1.0", std::nullopt },
        { "", "1.0", std::nullopt },
        { "1..2", "1.0", std::nullopt },
        { "—", "1.0", std::nullopt },
        { " 2.0", "1.0", std::nullopt },
    };
    for (const Case &c : cases) {
        EXPECT_EQ(compareVersions(QString::fromUtf8(c.left), QString::fromUtf8(c.right)),
                  c.expected)
            << c.left << " vs " << c.right;
    }
}

TEST(AppcastTest, KeepsWellFormedItemsAndOffersOnlyNewerOnes)
{
    const QByteArray signature(64, 's');
    QList<FeedItem> items {
        { "1.9.0", "1.9", QUrl("https://example.test/1.9.tgz"), 10, signature, "old" },
        { "2.1.0", "", QUrl("https://example.test/2.1.tgz"), 30, signature,
          "Line one\n<b>not markup</b>" },
        { "2.0.0", "2.0", QUrl("https://example.test/2.0.tgz"), 20, signature, "" },
        // Each of these lacks something and is left out.
        { "9.0", "9", QUrl("http://example.test/9.tgz"), 10, signature, "plain http" },
        { "9.1", "9.1", QUrl("https://example.test/9.1.tgz"), 0, signature, "no length" },
        { "9.2", "9.2", QUrl("https://example.test/9.2.tgz"), 10, QByteArray(12, 's'), "short" },
        { "nine", "9.3", QUrl("https://example.test/9.3.tgz"), 10, signature, "no version" },
    };
    const Appcast::Parsed parsed = Appcast::parse(feedDocument(items));
    ASSERT_TRUE(parsed.error.isEmpty()) << parsed.error.toStdString();
    ASSERT_EQ(parsed.items.size(), 3);
    EXPECT_EQ(parsed.items.at(1).displayVersion, "2.1.0") << "no display version: the version";
    EXPECT_EQ(parsed.items.at(1).notes, "Line one\n<b>not markup</b>");
    EXPECT_EQ(parsed.items.at(1).signature, signature);

    const auto newest = Appcast::newestNewerThan(parsed.items, "2.0.0");
    ASSERT_TRUE(newest);
    EXPECT_EQ(newest->version, "2.1.0");
    // No downgrade and nothing equal: a build newer than every item is up to date.
    EXPECT_FALSE(Appcast::newestNewerThan(parsed.items, "2.1.0"));
    EXPECT_FALSE(Appcast::newestNewerThan(parsed.items, "3.0"));
    // A running build whose version is not a number takes nothing.
    EXPECT_FALSE(Appcast::newestNewerThan(parsed.items, "—"));
}

TEST(AppcastTest, RefusesWhatIsNoFeed)
{
    for (const QByteArray &document :
         { QByteArray("<html><body>captive portal</body></html>"), QByteArray("not xml at all"),
           QByteArray("<rss><channel><item><vesko:version>1") }) {
        const Appcast::Parsed parsed = Appcast::parse(document);
        EXPECT_FALSE(parsed.error.isEmpty()) << document.toStdString();
        EXPECT_TRUE(parsed.items.isEmpty());
    }
}

TEST(UpdateArchiveTest, VerifiesTheWholeArchiveAgainstTheKey)
{
    QTemporaryDir work;
    const TestSigningKey key = TestSigningKey::make();
    const TestSigningKey otherKey = TestSigningKey::make();
    const QString path = work.filePath("release.tar.gz");
    ASSERT_TRUE(writeTarGz(path, { ArchiveEntry::file("VERSION", "2.0") }));
    const QByteArray signature = key.signFile(path);

    EXPECT_FALSE(UpdateArchive::verifySignature(path, signature, key.publicKey()));
    EXPECT_TRUE(UpdateArchive::verifySignature(path, signature, otherKey.publicKey()));
    EXPECT_TRUE(UpdateArchive::verifySignature(path, signature.left(63), key.publicKey()));
    EXPECT_TRUE(
        UpdateArchive::verifySignature(work.filePath("missing"), signature, key.publicKey()));

    // One changed byte anywhere, even at the very end.
    QByteArray bytes = readFile(path);
    bytes[bytes.size() - 1] = char(bytes.at(bytes.size() - 1) ^ 0x01);
    ASSERT_TRUE(writeFile(path, bytes));
    const auto refused = UpdateArchive::verifySignature(path, signature, key.publicKey());
    ASSERT_TRUE(refused);
    EXPECT_EQ(refused->code, UpdateError::signatureInvalid);
}

TEST(UpdateArchiveTest, UnpacksFilesAndFoldersWithTheirExecutableBit)
{
    QTemporaryDir work;
    const QString archive = work.filePath("release.tar.gz");
    ASSERT_TRUE(writeTarGz(archive,
                           {
                               ArchiveEntry::folder("./bin"),
                               ArchiveEntry::file("./bin/vesko", "new binary", 0755),
                               ArchiveEntry::file("share/vesko/notes.txt", "hello"),
                               ArchiveEntry::file("VERSION", "2.0.1\n"),
                           }));
    const QString staging = work.filePath("staging");
    QDir().mkpath(staging);
    const UpdateArchive::Unpacked unpacked = UpdateArchive::unpack(archive, staging, "2.0.1");
    ASSERT_FALSE(unpacked.error) << unpacked.error->message.toStdString();
    EXPECT_EQ(unpacked.files, QStringList({ "bin/vesko", "share/vesko/notes.txt" }));
    EXPECT_EQ(readFile(staging + "/bin/vesko"), "new binary");
    EXPECT_TRUE(QFileInfo(staging + "/bin/vesko").isExecutable());
    EXPECT_FALSE(QFileInfo(staging + "/share/vesko/notes.txt").isExecutable());
}

TEST(UpdateArchiveTest, RefusesAnArchiveThatReachesOutOrLies)
{
    struct Case
    {
        const char *name;
        QList<ArchiveEntry> entries;
        int code;
    };
    const ArchiveEntry version = ArchiveEntry::file("VERSION", "2.0");
    const QList<Case> cases {
        { "parent folder",
          { version, ArchiveEntry::file("bin/../../escaped", "x") },
          UpdateError::archiveInvalid },
        { "leading parent",
          { version, ArchiveEntry::file("../escaped", "x") },
          UpdateError::archiveInvalid },
        { "absolute path",
          { version, ArchiveEntry::file("/tmp/escaped", "x") },
          UpdateError::archiveInvalid },
        { "symbolic link",
          { version, ArchiveEntry::symlink("bin/vesko", "/etc/passwd") },
          UpdateError::archiveInvalid },
        { "hard link",
          { version, ArchiveEntry { "bin/vesko", "/etc/passwd", ArchiveEntry::Kind::hardlink } },
          UpdateError::archiveInvalid },
        { "file twice",
          { version, ArchiveEntry::file("bin/vesko", "a"), ArchiveEntry::file("bin/vesko", "b") },
          UpdateError::archiveInvalid },
        { "no version file",
          { ArchiveEntry::file("bin/vesko", "x") },
          UpdateError::versionMismatch },
        { "other version",
          { ArchiveEntry::file("VERSION", "2.0.1"), ArchiveEntry::file("bin/vesko", "x") },
          UpdateError::versionMismatch },
    };
    for (const Case &c : cases) {
        QTemporaryDir work;
        const QString archive = work.filePath("release.tar.gz");
        ASSERT_TRUE(writeTarGz(archive, c.entries)) << c.name;
        const QString staging = work.filePath("stage/inner");
        QDir().mkpath(staging);
        const UpdateArchive::Unpacked unpacked = UpdateArchive::unpack(archive, staging, "2.0");
        ASSERT_TRUE(unpacked.error) << c.name;
        EXPECT_EQ(unpacked.error->code, c.code) << c.name;
        // Nothing was written beside or above the staging folder.
        EXPECT_FALSE(QFileInfo::exists(work.filePath("escaped"))) << c.name;
        EXPECT_FALSE(QFileInfo::exists(work.filePath("stage/escaped"))) << c.name;
        EXPECT_FALSE(QFileInfo::exists("/tmp/escaped")) << c.name;
    }
}

TEST(UpdateInstallerTest, ReplacesAndAddsFilesAndLeavesNothingBehind)
{
    QTemporaryDir work;
    const QString prefix = work.filePath("prefix");
    const QString staging = work.filePath("staging");
    ASSERT_TRUE(writeFile(prefix + "/bin/vesko", "old binary",
                          QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    ASSERT_TRUE(writeFile(prefix + "/share/kept.txt", "untouched"));
    ASSERT_TRUE(writeFile(staging + "/bin/vesko", "new binary",
                          QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    ASSERT_TRUE(writeFile(staging + "/lib/vesko/libengine.so", "new library"));
    const UpdateInstaller::Plan plan { staging, prefix, { "bin/vesko", "lib/vesko/libengine.so" } };

    ASSERT_FALSE(UpdateInstaller::check(plan));
    const auto error = UpdateInstaller::install(plan);
    ASSERT_FALSE(error) << error->message.toStdString();
    EXPECT_EQ(readFile(prefix + "/bin/vesko"), "new binary");
    EXPECT_TRUE(QFileInfo(prefix + "/bin/vesko").isExecutable());
    EXPECT_EQ(readFile(prefix + "/lib/vesko/libengine.so"), "new library");
    EXPECT_EQ(filesUnder(prefix),
              QStringList({ "bin/vesko", "lib/vesko/libengine.so", "share/kept.txt" }));
}

TEST(UpdateInstallerTest, ChangesNothingWhenOneTargetCannotBeReplaced)
{
    QTemporaryDir work;
    const QString prefix = work.filePath("prefix");
    const QString staging = work.filePath("staging");
    ASSERT_TRUE(writeFile(prefix + "/bin/vesko", "old binary"));
    // A folder where the archive has a file: nothing can be renamed over it.
    QDir().mkpath(prefix + "/share/vesko/data");
    ASSERT_TRUE(writeFile(staging + "/bin/vesko", "new binary"));
    ASSERT_TRUE(writeFile(staging + "/share/vesko/data", "a file now"));
    const UpdateInstaller::Plan plan { staging, prefix, { "bin/vesko", "share/vesko/data" } };

    const auto error = UpdateInstaller::install(plan);
    ASSERT_TRUE(error);
    EXPECT_EQ(readFile(prefix + "/bin/vesko"), "old binary");
    EXPECT_TRUE(QFileInfo(prefix + "/share/vesko/data").isDir());
    EXPECT_EQ(filesUnder(prefix), QStringList({ "bin/vesko" }));
}
