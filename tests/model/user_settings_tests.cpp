/*
 * Checks that settings are read leniently and written in full. A member that is absent, null or
 * mistyped takes its default, and only a value that is not an object is refused. The setting keys
 * are checked against the JSON that is written.
 */
#include "model/user_settings.h"
#include "test_json.h"

#include <gtest/gtest.h>

using namespace vesko;
using namespace Qt::StringLiterals;

TEST(UserSettingsTest, MissingNullOrMistypedMembersTakeTheirDefaults)
{
    EXPECT_EQ(UserSettings::fromJson(json("{}")), UserSettings {});

    // Only two members here are usable. The text "false" does not switch autoSummarise off, and
    // the unknown key is ignored.
    const auto settings = UserSettings::fromJson(json(R"({"autoSummarise":"false",
        "notifyShareInvites":false,"voiceProfileEnrolled":null,"summarizationModel":null,
        "themePreference":"dark","displayLanguage":4,"other":"ignored"})"));
    ASSERT_TRUE(settings);
    UserSettings expected;
    expected.notifyShareInvites = false;
    expected.themePreference = u"dark"_s;
    EXPECT_EQ(*settings, expected);
}

TEST(UserSettingsTest, OnlyAnObjectReads)
{
    EXPECT_FALSE(UserSettings::fromJson(json("[]")));
    // Null is refused as the whole value, although a null member merely takes its default.
    EXPECT_FALSE(UserSettings::fromJson(json("null")));
}

TEST(UserSettingsTest, WritesExactlyTheElevenMembers)
{
    const QJsonObject written = UserSettings {}.toJson();
    EXPECT_EQ(written.size(), 11);
    // Holds every default, so changing one means changing this text too.
    EXPECT_EQ(written,
              json(R"({"displayLanguage":"default","autoSummarise":true,
        "summarizationLanguage":"auto","summarizationModel":"google/gemini-2.5-flash",
        "themePreference":"auto","autoActionItems":true,"voiceProfileEnrolled":false,
        "voiceIsolationLevel":"aggressive","echoCancellation":true,"notifyShareInvites":true,
        "notifyTranscriptionReady":true})")
                  .toObject());
    EXPECT_EQ(UserSettings::fromJson(written), UserSettings {});
}

TEST(SettingKeyTest, RawValuesAreTheJSONKeys)
{
    const QJsonObject written = UserSettings {}.toJson();
    for (SettingKey key : allSettingKeys) {
        EXPECT_TRUE(written.contains(rawValue(key)));
        EXPECT_EQ(settingKeyFromRawValue(rawValue(key)), key);
    }
    // This member is written but has no setting key, hence ten keys for eleven members.
    EXPECT_EQ(settingKeyFromRawValue(u"voiceProfileEnrolled"), std::nullopt);
    EXPECT_EQ(settingKeyFromRawValue(u"ThemePreference"), std::nullopt);
    EXPECT_EQ(std::size(allSettingKeys), 10u);
}
