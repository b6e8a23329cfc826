#include "dictation/dictation_insertion.h"
#include "dictation/dictation_provider.h"
#include "dictation/dictation_spacing.h"
#include "dictation/dictation_turns.h"

#include <gtest/gtest.h>

using namespace vesko;

namespace {

std::optional<QString> ch(const char *utf8)
{
    if (!utf8)
        return std::nullopt;
    return QString::fromUtf8(utf8);
}

} // namespace

TEST(DictationSpacing, NeedsSpaceTable)
{
    struct Case
    {
        const char *left;
        const char *right;
        bool expected;
    };
    const Case cases[] = {
        { nullptr, "a", false }, { "a", nullptr, false },
        { "a", "b", true },      { " ", "b", false },
        { "a", "\n", false },    { "a", "\u3000", false }, // ideographic space is white space
        { "漢", "字", false },   { "か", "ナ", false },
        { "a", "漢", true },     { "漢", "a", true },
        { "𠀀", "字", false }, // plane 2 beside Han
        { "a", ".", false },     { "a", ",", false },
        { "a", "’", false },     { "a", "」", false },
        { "(", "a", false },     { "“", "a", false },
        { "-", "a", false },     { "a", "(", true }, // opening marks only count on the left
        { ")", "a", true }, // closing marks only count on the right
        { "😀", "a", true },
    };
    for (const Case &c : cases) {
        EXPECT_EQ(DictationSpacing::needsSpace(ch(c.left), ch(c.right)), c.expected)
            << (c.left ? c.left : "<none>") << " | " << (c.right ? c.right : "<none>");
    }
    EXPECT_EQ(DictationSpacing::closingMarks.size(), 24);
    EXPECT_EQ(DictationSpacing::openingMarks.size(), 11);
}

TEST(DictationSpacing, PadTable)
{
    struct Case
    {
        const char *fragment;
        const char *before;
        const char *after;
        const char *expected;
    };
    const Case cases[] = {
        { " ok ", "Say", ".", " ok" },
        { " ok ", "Say ", "", "ok" },
        { "ok", "(", ")", "ok" },
        { "  \n ", "a", "b", "" },
        { "there", "Hello", " world", " there" },
        { "Hello", "", "world", "Hello " },
        { "世界", "你好", "。", "世界" },
        { "world", "你好", "", " world" },
    };
    for (const Case &c : cases) {
        EXPECT_EQ(DictationSpacing::pad(QString::fromUtf8(c.fragment), QString::fromUtf8(c.before),
                                        QString::fromUtf8(c.after)),
                  QString::fromUtf8(c.expected))
            << c.fragment;
    }
}

TEST(DictationSpacing, CharactersAreGraphemeClusters)
{
    // A family emoji is several code points and one character; a flag is two regional letters.
    const QString text = QString::fromUtf8("a👨‍👩‍👧b🇩🇪é");
    EXPECT_EQ(DictationSpacing::characterCount(text), 5);
    EXPECT_EQ(DictationSpacing::lastCharacter(text), QString::fromUtf8("é"));
    EXPECT_EQ(DictationSpacing::firstCharacter(QString::fromUtf8("👨‍👩‍👧x")),
              QString::fromUtf8("👨‍👩‍👧"));
    EXPECT_EQ(DictationSpacing::droppingCharacters(text, 3), QString::fromUtf8("🇩🇪é"));
    EXPECT_EQ(DictationSpacing::droppingCharacters(text, 9), QString());
}

TEST(SonioxMessage, ReaderTable)
{
    struct Case
    {
        const char *json;
        bool reads;
        std::optional<int> tokenCount;
        std::optional<bool> finished;
        std::optional<qint64> errorCode;
    };
    const Case cases[] = {
        { R"([1,2])", false, {}, {}, {} },
        { R"("text")", false, {}, {}, {} },
        { R"({not json)", false, {}, {}, {} },
        { R"({})", true, {}, {}, {} },
        { R"({"tokens":[{"text":"a","is_final":true}],"finished":true})", true, 1, true, {} },
        { R"({"tokens":[1,2],"finished":false})", true, {}, false, {} },
        { R"({"tokens":"x","finished":"yes"})", true, {}, {}, {} },
        { R"({"error_code":503})", true, {}, {}, 503 },
        { R"({"error_code":"408"})", true, {}, {}, 408 },
        { R"({"error_code":"-12"})", true, {}, {}, -12 },
        { R"({"error_code":"+7"})", true, {}, {}, 7 },
        { R"({"error_code":""})", true, {}, {}, -1 },
        { R"({"error_code":"oops"})", true, {}, {}, -1 },
        { R"({"error_code":" 5"})", true, {}, {}, -1 },
        { R"({"error_code":"99999999999999999999"})", true, {}, {}, -1 },
        { R"({"error_code":null})", true, {}, {}, {} },
        { R"({"error_code":true})", true, {}, {}, {} },
        { R"({"error_code":2.5})", true, {}, {}, {} },
    };
    for (const Case &c : cases) {
        const std::optional<SonioxMessage> message = SonioxMessage::read(c.json);
        ASSERT_EQ(message.has_value(), c.reads) << c.json;
        if (!message)
            continue;
        EXPECT_EQ(message->tokens ? std::optional<int>(int(message->tokens->size())) : std::nullopt,
                  c.tokenCount)
            << c.json;
        EXPECT_EQ(message->finished, c.finished) << c.json;
        EXPECT_EQ(message->errorCode, c.errorCode) << c.json;
    }
    // Bad token fields take their defaults.
    const auto tokens
        = SonioxMessage::read(R"({"tokens":[{"text":5,"is_final":"yes"},{},{"text":"x"}]})")
              ->tokens;
    ASSERT_TRUE(tokens);
    EXPECT_EQ(*tokens, (QList<SonioxToken> { { "", false }, { "", false }, { "x", false } }));
    EXPECT_EQ(SonioxMessage::read(R"({"error_message":"down"})")->errorMessage, QString("down"));
}

TEST(AssemblyAIMessage, ReaderTable)
{
    struct Case
    {
        const char *json;
        bool reads;
    };
    const Case cases[] = {
        { R"({"type":"Turn","turn_order":1,"transcript":"hi","turn_is_formatted":true})", true },
        { R"({"type":"Turn","turn_order":null})", true },
        { R"({})", true },
        { R"({"type":5})", false },
        { R"({"turn_order":"1"})", false },
        { R"({"turn_order":1.5})", false },
        { R"({"transcript":["a"]})", false },
        { R"({"turn_is_formatted":"true"})", false },
        { R"([])", false },
    };
    for (const Case &c : cases)
        EXPECT_EQ(AssemblyAIMessage::read(c.json).has_value(), c.reads) << c.json;
    const auto message = AssemblyAIMessage::read(
        R"({"type":"Turn","turn_order":2,"transcript":"hi","turn_is_formatted":false,"words":[]})");
    ASSERT_TRUE(message);
    EXPECT_EQ(message->type, QString("Turn"));
    EXPECT_EQ(message->turnOrder, 2);
    EXPECT_EQ(message->transcript, QString("hi"));
    EXPECT_EQ(message->turnIsFormatted, false);
}

TEST(DictationProvider, RawValuesMatchExactly)
{
    EXPECT_EQ(dictationProviderFromRawValue("soniox"), DictationProvider::soniox);
    EXPECT_EQ(dictationProviderFromRawValue("assemblyai"), DictationProvider::assemblyai);
    EXPECT_EQ(dictationProviderFromRawValue("Soniox"), std::nullopt);
    EXPECT_EQ(dictationProviderFromRawValue("deepgram"), std::nullopt);
    EXPECT_EQ(rawValue(DictationProvider::assemblyai), "assemblyai");
}

TEST(SonioxTranscript, FinalTokensGrowPendingTokensAreReplaced)
{
    SonioxTranscript transcript;
    transcript.apply({ { "Hel", true }, { "lo wor", false } });
    EXPECT_EQ(transcript.text(), "Hello wor");
    transcript.apply({ { "lo", true }, { " world", false } });
    EXPECT_EQ(transcript.finalText, "Hello");
    EXPECT_EQ(transcript.pendingText, " world");
    EXPECT_EQ(transcript.text(), "Hello world");
    transcript.apply({ { " world", true }, { "<end>", true }, { "<fin>", false } });
    EXPECT_EQ(transcript, (SonioxTranscript { "Hello world", "" }));
    transcript.apply({ { "", true } });
    EXPECT_EQ(transcript.text(), "Hello world");
}

TEST(DictationTurns, UpdatesAndJoining)
{
    DictationTurns turns;
    turns.update(1, "world", false);
    turns.update(0, "hello", false);
    EXPECT_EQ(turns.text(), "hello world");

    turns.update(0, "Hello,", true);
    turns.update(1, "world.", true);
    EXPECT_EQ(turns.text(), "Hello, world.");

    DictationTurns one;
    one.update(0, "hello world", false);
    one.update(0, "hello wor", false); // shorter unformatted: ignored
    EXPECT_EQ(one.turns.at(0).text, "hello world");
    one.update(0, "hello world!", false);
    EXPECT_EQ(one.turns.at(0).text, "hello world!");
    one.update(0, "Hello world.", true);
    one.update(0, "hello world and more", false); // unformatted after formatted: ignored
    EXPECT_EQ(one.turns.at(0), (DictationTurns::Turn { "Hello world.", true }));
    one.update(0, "Hi.", true); // formatted replaces formatted
    EXPECT_EQ(one.turns.at(0).text, "Hi.");

    DictationTurns scripts;
    scripts.update(0, "你好", false);
    scripts.update(1, "世界", false);
    EXPECT_EQ(scripts.text(), "你好世界");
    scripts.update(2, "hello", false);
    scripts.update(3, "漢字", false);
    EXPECT_EQ(scripts.text(), "你好世界 hello 漢字");

    DictationTurns marks;
    marks.update(0, "(note", false);
    marks.update(1, "   ", false);
    marks.update(2, "x", false);
    marks.update(-1, " ", false);
    EXPECT_EQ(marks.text(), "(note x");
}

// The worked example, step by step: caret after "Hello", two transcripts, a user edit, a
// cancel.
TEST(DictationInsertion, WorkedExample)
{
    DictationInsertion insertion = DictationInsertion::startingAt(5, "Hello world");
    QString text = insertion.apply("there", "Hello world");
    EXPECT_EQ(text, "Hello there world");
    EXPECT_EQ(insertion.inserted, " there");
    text = insertion.apply("there friend", text);
    EXPECT_EQ(text, "Hello there friend world");

    text += "!";
    text = insertion.apply("there friend again", text);
    EXPECT_EQ(text, "Hello there friend world! again");
    EXPECT_EQ(insertion.consumed, 12);
    EXPECT_EQ(insertion.anchor, 25);

    EXPECT_EQ(insertion.removeInserted(text), "Hello there friend world!");
    EXPECT_EQ(insertion.inserted, "");
}

TEST(DictationInsertion, Table)
{
    struct Step
    {
        const char *transcript;
        const char *userText; // the text as the user left it before this step; null: unchanged
        const char *expected;
    };
    struct Case
    {
        const char *name;
        const char *start;
        std::optional<int> caret;
        std::vector<Step> steps;
    };
    const Case cases[] = {
        { "empty field", "", std::nullopt, { { "  hello there ", nullptr, "hello there" } } },
        { "caret before world", "world", 0, { { "Hello", nullptr, "Hello world" } } },
        { "comma attaches", "Hi", std::nullopt, { { ", there", nullptr, "Hi, there" } } },
        { "after an opening mark", "(", std::nullopt, { { "aside", nullptr, "(aside" } } },
        { "CJK beside CJK", "你好", std::nullopt, { { "世界", nullptr, "你好世界" } } },
        { "Latin beside CJK", "你好", std::nullopt, { { "world", nullptr, "你好 world" } } },
        { "white space only", "Hi", std::nullopt, { { "   ", nullptr, "Hi" } } },
        { "no caret: the end",
          "Hello world",
          std::nullopt,
          { { "again", nullptr, "Hello world again" } } },
        { "caret beyond the text", "Hi", 40, { { "there", nullptr, "Hi there" } } },
        // Emoji before the caret: offsets are UTF-16 units, so the old fragment goes exactly.
        { "emoji before the caret",
          "👍🏽 ok",
          4,
          { { "yes", nullptr, "👍🏽 yes ok" },
            { "yes indeed", nullptr, "👍🏽 yes indeed ok" },
            { "yes", nullptr, "👍🏽 yes ok" } } },
        { "emoji in the transcript",
          "Note",
          std::nullopt,
          { { "👨‍👩‍👧 home", nullptr, "Note 👨‍👩‍👧 home" },
            { "👨‍👩‍👧 home now", "Note 👨‍👩‍👧 home.",
              "Note 👨‍👩‍👧 home. now" } } },
        { "shrinking transcript",
          "",
          std::nullopt,
          { { "hello wor", nullptr, "hello wor" }, { "hello", nullptr, "hello" } } },
        { "after an edit, nothing new",
          "",
          std::nullopt,
          { { "one two", nullptr, "one two" }, { "one", "one two!", "one two!" } } },
        { "field cleared while dictating",
          "draft",
          std::nullopt,
          { { "one", nullptr, "draft one" }, { "one two", "", "two" } } },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        DictationInsertion insertion
            = DictationInsertion::startingAt(c.caret, QString::fromUtf8(c.start));
        QString text = QString::fromUtf8(c.start);
        for (const Step &step : c.steps) {
            if (step.userText)
                text = QString::fromUtf8(step.userText);
            text = insertion.apply(QString::fromUtf8(step.transcript), text);
            EXPECT_EQ(text, QString::fromUtf8(step.expected)) << step.transcript;
        }
    }
}

TEST(DictationInsertion, RemovingTakesOutOnlyUntouchedDictation)
{
    DictationInsertion untouched = DictationInsertion::startingAt(2, "Hi!");
    EXPECT_EQ(untouched.removeInserted("Hi!"), "Hi!"); // nothing written yet
    QString text = untouched.apply("there", "Hi!");
    EXPECT_EQ(text, "Hi there!");
    EXPECT_EQ(untouched.removeInserted(text), "Hi!");

    DictationInsertion edited = DictationInsertion::startingAt(std::nullopt, "Hi");
    text = edited.apply("there", "Hi");
    EXPECT_EQ(edited.removeInserted(text + "?"), "Hi there?");
    EXPECT_EQ(edited.inserted, "");

    DictationInsertion emoji = DictationInsertion::startingAt(0, "🎉");
    text = emoji.apply("party", "🎉");
    EXPECT_EQ(text, "party 🎉");
    EXPECT_EQ(emoji.removeInserted(text), "🎉");
}
