/*
 * Checks that the compiled-in dictionary carries the identifier and service keys, and that input
 * which is not a JSON object parses to an empty dictionary.
 */
#include "platform/info_dictionary.h"

#include <gtest/gtest.h>

using vesko::InfoDictionary;

TEST(InfoDictionaryTest, CompiledInDictionaryHoldsTheServiceKeys)
{
    const InfoDictionary &info = InfoDictionary::main();

    EXPECT_EQ(info.string(QStringLiteral("CFBundleIdentifier")), QStringLiteral("ai.tarnwick.app"));
    EXPECT_FALSE(info.string(QStringLiteral("VeskoAPIScheme")).isEmpty());
    EXPECT_FALSE(info.string(QStringLiteral("VeskoAPIHost")).isEmpty());
    EXPECT_TRUE(info.values().contains(QStringLiteral("VeskoAPIPort")));
}

TEST(InfoDictionaryTest, MalformedOrMistypedValuesReadAsEmpty)
{
    EXPECT_TRUE(InfoDictionary::fromJson("{not json").values().isEmpty());
    EXPECT_TRUE(InfoDictionary::fromJson("[1,2]").values().isEmpty());

    const auto info = InfoDictionary::fromJson(R"({"VeskoAPIPort": 8080})");
    // The key is present but holds a number, so string() gives an empty string while value() still
    // yields 8080.
    EXPECT_EQ(info.string(QStringLiteral("VeskoAPIPort")), QString());
    EXPECT_EQ(info.value(QStringLiteral("VeskoAPIPort")).toInt(), 8080);
}
