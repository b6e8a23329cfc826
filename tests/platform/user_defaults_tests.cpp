/*
 * Checks the settings store through a real file in a temporary folder. The first test writes
 * through one object, counts its change signals, then reads the file back through a second object.
 * The second test covers reads that have no usable value and fall back to what the caller passed.
 */
#include "platform/user_defaults.h"

#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using vesko::UserDefaults;

TEST(UserDefaultsTest, EveryWriteNotifiesAndSurvivesReopening)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("defaults.ini"));
    {
        UserDefaults defaults(path);
        QSignalSpy changed(&defaults, &UserDefaults::valueChanged);

        defaults.setValue(QStringLiteral("vesko.themePreference"), QStringLiteral("dark"));
        defaults.setValue(QStringLiteral("meetingDetection.enabled"), false);
        defaults.setValue(QStringLiteral("meetingDetection.ignoredApps"),
                          QStringList { QStringLiteral("us.zoom.xos") });
        // This key was never set, yet the removal is expected to notify too: three writes and one
        // removal make the four signals counted below.
        defaults.remove(QStringLiteral("createNote.tab"));

        ASSERT_EQ(changed.count(), 4);
        EXPECT_EQ(changed.at(0).at(0).toString(), QStringLiteral("vesko.themePreference"));
        EXPECT_EQ(changed.at(3).at(0).toString(), QStringLiteral("createNote.tab"));
    }

    UserDefaults reopened(path);
    EXPECT_EQ(reopened.string(QStringLiteral("vesko.themePreference")), QStringLiteral("dark"));
    // The fallback is the opposite of the stored value, so false can only have come from the file.
    EXPECT_FALSE(reopened.boolValue(QStringLiteral("meetingDetection.enabled"), true));
    // Never written, so the fallback comes back.
    EXPECT_TRUE(reopened.boolValue(QStringLiteral("meetingDetection.askAboutOtherApps"), true));
    EXPECT_EQ(reopened.stringList(QStringLiteral("meetingDetection.ignoredApps")),
              QStringList { QStringLiteral("us.zoom.xos") });
    EXPECT_FALSE(reopened.optionalString(QStringLiteral("createNote.tab")).has_value());
}

TEST(UserDefaultsTest, MistypedValuesFallBack)
{
    QTemporaryDir dir;
    UserDefaults defaults(dir.filePath(QStringLiteral("defaults.ini")));
    defaults.setValue(QStringLiteral("meetingDetection.enabled"), QStringLiteral("perhaps"));

    EXPECT_TRUE(defaults.boolValue(QStringLiteral("meetingDetection.enabled"), true));
    EXPECT_EQ(defaults.string(QStringLiteral("missing"), QStringLiteral("auto")),
              QStringLiteral("auto"));
}
