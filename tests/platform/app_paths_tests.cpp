#include "platform/app_paths.h"

#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace vesko;

TEST(AppPathsTest, TemporaryFolderIsPrivateEvenWhenItExistedOpen)
{
    QTemporaryDir root;
    const QString temp = root.filePath(QStringLiteral("tmp"));
    QDir().mkpath(temp);
    QFile::setPermissions(temp, QFileDevice::Permissions(0x7777));
    AppPaths::setRootsForTesting(root.filePath(QStringLiteral("support")), temp);

    const QFileInfo info(AppPaths::temporary());

    EXPECT_TRUE(info.isDir());
    EXPECT_EQ(info.permissions()
                  & (QFileDevice::ReadGroup | QFileDevice::ReadOther | QFileDevice::WriteOther
                     | QFileDevice::ExeOther),
              QFileDevice::Permissions());
    EXPECT_TRUE(QFileInfo(AppPaths::applicationSupport()).isDir());
    AppPaths::setRootsForTesting({}, {});
}

TEST(AppPathsTest, SafeFileNames)
{
    struct Case
    {
        const char *name;
        bool safe;
    };
    for (const Case &c :
         { Case { "abc-123", true }, Case { "", false }, Case { ".", false }, Case { "..", false },
           Case { "a/b", false }, Case { "...", true }, Case { "/etc", false } }) {
        EXPECT_EQ(AppPaths::isSafeFileName(QString::fromUtf8(c.name)), c.safe) << c.name;
    }
}
