/*
 * Checks how the model's records are read from JSON and written back. Reading is strict: a missing
 * mandatory member or a value of the wrong type gives no record at all, not one with gaps or
 * defaults. Several tests also write a record and read it again, which must give an equal one. The
 * last test covers the equality and hash of a record used as a value.
 */
#include "model/records.h"
#include "test_json.h"

#include <gtest/gtest.h>

using namespace vesko;
using namespace Qt::StringLiterals;

TEST(TemplateRecordsTest, CatalogueNeedsEveryMemberAndEveryElement)
{
    const char *good = R"({"defaultTemplateId":"d","featuredTemplateIds":["a"],
        "industries":[{"id":"i","label":"L","blurb":"b","count":3}],
        "templates":[{"id":"a","name":"A","industry":"i","description":"D"}]})";
    const auto index = TemplateIndex::fromJson(json(good));
    ASSERT_TRUE(index);
    EXPECT_EQ(index->industries.at(0).count, 3);
    EXPECT_EQ(index->templates.at(0).name, u"A"_s);

    // Empty lists are valid; what the next case refuses is a list that is missing.
    EXPECT_TRUE(TemplateIndex::fromJson(json(
        R"({"defaultTemplateId":"d","featuredTemplateIds":[],"industries":[],"templates":[]})")));
    EXPECT_FALSE(TemplateIndex::fromJson(
        json(R"({"defaultTemplateId":"d","industries":[],"templates":[]})")));
    // The only template lacks its description, and that refuses the whole catalogue instead of
    // leaving the template out.
    EXPECT_FALSE(TemplateIndex::fromJson(json(R"({"defaultTemplateId":"d",
        "featuredTemplateIds":[],"industries":[],"templates":[{"id":"a","name":"A","industry":"i"}]})")));
}

TEST(TemplateRecordsTest, IndustryCountMustBeAWholeNumber)
{
    // JSON has a single number type, so 4.0 counts as whole. 4.5 is refused, not rounded, and the
    // text "4" is not converted.
    EXPECT_TRUE(
        TemplateIndustry::fromJson(json(R"({"id":"i","label":"L","blurb":"b","count":4.0})")));
    EXPECT_FALSE(
        TemplateIndustry::fromJson(json(R"({"id":"i","label":"L","blurb":"b","count":4.5})")));
    EXPECT_FALSE(
        TemplateIndustry::fromJson(json(R"({"id":"i","label":"L","blurb":"b","count":"4"})")));
    const TemplateIndustry industry { u"i"_s, u"L"_s, u"b"_s, 4 };
    EXPECT_EQ(TemplateIndustry::fromJson(industry.toJson()), industry);
}

TEST(TemplateRecordsTest, DetailReadsItsOutlineInOrder)
{
    const auto detail = TemplateDetail::fromJson(json(R"({"id":"t","name":"N","persona":"P",
        "description":"D","industry":"i","industryLabel":"IL","outline":["One — a","Two"]})"));
    ASSERT_TRUE(detail);
    EXPECT_EQ(detail->outline, (QStringList { u"One — a"_s, u"Two"_s }));
    // One element that is not a string refuses the whole detail.
    EXPECT_FALSE(TemplateDetail::fromJson(json(R"({"id":"t","name":"N","persona":"P",
        "description":"D","industry":"i","industryLabel":"IL","outline":[1]})")));
}

TEST(ShareStateTest, MembersAreOptionalButTyped)
{
    const auto empty = ShareState::fromJson(json("{}"));
    ASSERT_TRUE(empty);
    EXPECT_FALSE(empty->isShared || empty->shareToken || empty->invitedEmails || empty->shareUrl);

    // The text "true" is not taken for a boolean: optional means that a member may be absent, not
    // that it may have another type.
    EXPECT_FALSE(ShareState::fromJson(json(R"({"isShared":"true"})")));
    EXPECT_FALSE(ShareState::fromJson(json(R"({"invitedEmails":["a",1]})")));
    // A null token reads as absent, so the record is still accepted.
    const auto full = ShareState::fromJson(
        json(R"({"isShared":true,"shareToken":null,"invitedEmails":["a"],"shareUrl":"u"})"));
    ASSERT_TRUE(full);
    EXPECT_EQ(full->isShared, true);
    EXPECT_EQ(full->shareToken, std::nullopt);
}

TEST(VoiceProfileTest, EnrolledIsMandatoryAndAbsentOptionalsAreLeftOut)
{
    const auto profile = VoiceProfile::fromJson(json(R"({"enrolled":true})"));
    ASSERT_TRUE(profile);
    // Absent optionals leave no key behind, not even one holding null.
    EXPECT_EQ(profile->toJson(), json(R"({"enrolled":true})"));
    EXPECT_FALSE(VoiceProfile::fromJson(json(R"({"recordedAt":"2025-01-01T00:00:00Z"})")));
    EXPECT_FALSE(VoiceProfile::fromJson(json(R"({"enrolled":true,"speechSeconds":"3"})")));

    const VoiceProfile full { true, u"2025-01-01T00:00:00Z"_s, 12.5 };
    EXPECT_EQ(VoiceProfile::fromJson(full.toJson()), full);
}

TEST(ChatMessageTest, EveryReadGetsAFreshId)
{
    // The same JSON read twice gives unequal messages, because the id is made on reading and takes
    // part in the comparison. Two messages with the same text therefore stay distinct.
    const QJsonValue source = json(R"({"role":"assistant","text":"Hi"})");
    const auto first = ChatMessage::fromJson(source);
    const auto second = ChatMessage::fromJson(source);
    ASSERT_TRUE(first && second);
    EXPECT_NE(*first, *second);
    EXPECT_EQ(first->role, ChatMessage::Role::assistant);
    EXPECT_EQ(first->statusLabel, std::nullopt);

    // The status label is set on a copy to show that it is not written: the output equals the
    // source, which has neither a label nor an id.
    ChatMessage message = *first;
    message.statusLabel = u"Searching"_s;
    EXPECT_EQ(message.toJson(), source);
    EXPECT_FALSE(ChatMessage::fromJson(json(R"({"role":"system","text":"x"})")));
    EXPECT_FALSE(ChatMessage::fromJson(json(R"({"role":"user"})")));
}

TEST(TemplateChoiceTest, ComparesAndHashesBothFields)
{
    const TemplateChoice a { u"default-summary"_s, u"Default Summary"_s };
    // The extra brackets keep the macro from splitting its arguments at the comma inside the
    // braces.
    EXPECT_EQ(a, (TemplateChoice { u"default-summary"_s, u"Default Summary"_s }));
    EXPECT_NE(a, (TemplateChoice { u"default-summary"_s, u"Other"_s }));
    // Equal values must hash alike, or a hash lookup would miss them. Different values may
    // collide, so no unequal hashes are demanded.
    EXPECT_EQ(qHash(a), qHash(TemplateChoice { u"default-summary"_s, u"Default Summary"_s }));
}
