#include "sharing/share_people.h"

#include <gtest/gtest.h>

namespace vesko::test {
namespace {

TEST(SharePeople, NamesFromAddresses)
{
    const std::pair<QString, QString> cases[] = {
        { "dana@northwind.example", "dana" },
        { "@dana@x.io", "dana" },
        { "@@", "@@" },
        { "", "" },
        { "plain", "plain" },
        { "a@@b", "a" },
    };
    for (const auto &[email, name] : cases)
        EXPECT_EQ(SharePeople::nameFromEmail(email), name) << email.toStdString();
}

TEST(SharePeople, AvatarLettersAreWholeGraphemes)
{
    const std::pair<QString, QString> cases[] = {
        { "", "?" },
        { "ada", "A" },
        { "\u00e9mile", "\u00c9" },
        // An e and a combining accent: two code points, one letter.
        { "e\u0301mile", "E\u0301" },
        { "\U0001F469\u200D\U0001F4BB dev", "\U0001F469\u200D\U0001F4BB" },
    };
    for (const auto &[initial, letter] : cases)
        EXPECT_EQ(SharePeople::avatarInitial(initial), letter) << initial.toStdString();
}

TEST(SharePeople, TheOwnerIsNamedByWhoeverOwnsTheNote)
{
    VeskoUser named { "u-1", "Ada@Example.com", QStringLiteral("Ada Lovelace") };
    VeskoUser unnamed { "u-1", "ada@example.com", QString() };
    Note own;
    own.userEmail = QStringLiteral("ada@example.com");
    Note theirs;
    theirs.userEmail = QStringLiteral("sam@vesko.local");
    Note theirsNamed = theirs;
    theirsNamed.ownerName = QStringLiteral("Sam Rivera");
    Note theirsBlank = theirs;
    theirsBlank.ownerName = QString();

    EXPECT_EQ(SharePeople::ownerDisplayName(own, named, true), "Ada Lovelace");
    EXPECT_EQ(SharePeople::ownerDisplayName(own, unnamed, true), "ada");
    EXPECT_EQ(SharePeople::ownerDisplayName(theirsNamed, named, false), "Sam Rivera");
    EXPECT_EQ(SharePeople::ownerDisplayName(theirsBlank, named, false), "sam");
    EXPECT_EQ(SharePeople::ownerDisplayName(theirs, named, false), "sam");
}

TEST(SharePeople, TitlesAndTheEscapedRevokeMessage)
{
    Note untitled;
    EXPECT_EQ(SharePeople::modalTitle(untitled), "Share “Note”");
    Note titled;
    titled.title = QStringLiteral("<b>Q3</b> plan");
    EXPECT_EQ(SharePeople::modalTitle(titled), "Share “<b>Q3</b> plan”");

    const QString message
        = SharePeople::revokeMessage("<img src=\"http://x/y\">@evil.io", QStringLiteral("#111316"));
    EXPECT_FALSE(message.contains("<img"));
    EXPECT_TRUE(message.contains("&lt;img src=&quot;http://x/y&quot;&gt;@evil.io"));
    EXPECT_TRUE(message.startsWith("Are you sure you want to revoke access for <b>"));
    EXPECT_TRUE(message.endsWith("</b>? They will no longer be able to view or access this note."));
}

} // namespace
} // namespace vesko::test
