#include "model/json_writer.h"
#include "model/note_record.h"
#include "test_json.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <gtest/gtest.h>

using namespace vesko;
using namespace Qt::StringLiterals;

namespace {

Note readNote(const char *text)
{
    const auto note = Note::fromJson(json(text));
    if (!note)
        ADD_FAILURE() << "note did not read: " << text;
    return note.value_or(Note {});
}

} // namespace

TEST(NoteRecordTest, NoteWithOnlyAnIdTakesEveryDefault)
{
    const Note note = readNote(R"({"id":"n1"})");

    Note expected;
    expected.id = u"n1"_s;
    EXPECT_EQ(note, expected);
    EXPECT_EQ(note.status, Note::Status::ready);
    EXPECT_EQ(note.durationSeconds, 0);
    EXPECT_TRUE(note.extra.isEmpty());
    EXPECT_TRUE(note.unreadableLists.isEmpty());
}

TEST(NoteRecordTest, IdMustBeAStringOfAnObject)
{
    for (const char *text :
         { R"({"title":"x"})", R"({"id":7})", R"({"id":null})", R"(["n1"])", R"("n1")" })
        EXPECT_FALSE(Note::fromJson(json(text))) << text;
}

TEST(NoteRecordTest, StatusMatchesExactlyElseReady)
{
    struct Case
    {
        const char *json;
        Note::Status status;
    } cases[] = {
        { R"({"id":"a","status":"failed"})", Note::Status::failed },
        { R"({"id":"a","status":"capturing"})", Note::Status::capturing },
        { R"({"id":"a","status":"Failed"})", Note::Status::ready },
        { R"({"id":"a","status":"archived"})", Note::Status::ready },
        { R"({"id":"a","status":null})", Note::Status::ready },
        { R"({"id":"a","status":3})", Note::Status::ready },
    };
    for (const Case &c : cases)
        EXPECT_EQ(readNote(c.json).status, c.status) << c.json;
}

TEST(NoteRecordTest, VersionTruncatesAndModeMatchesExactly)
{
    EXPECT_EQ(readNote(R"({"id":"a","version":7.9})").version, 7);
    EXPECT_EQ(readNote(R"({"id":"a","version":-7.9})").version, -7);
    EXPECT_EQ(readNote(R"({"id":"a","version":"7"})").version, std::nullopt);
    EXPECT_EQ(readNote(R"({"id":"a","version":1e300})").version, std::nullopt);
    EXPECT_EQ(readNote(R"({"id":"a","processingMode":"summarising"})").processingMode,
              Note::ProcessingMode::summarising);
    EXPECT_EQ(readNote(R"({"id":"a","processingMode":"Transcribing"})").processingMode,
              std::nullopt);
}

TEST(NoteRecordTest, OneUnreadableElementEmptiesOnlyItsList)
{
    const Note note = readNote(R"({"id":"a","title":"T",
        "speakers":[{"id":"s1","label":"Ann"},{"id":"s2"}],
        "keyPoints":["one",2],
        "tags":["kept"]})");

    EXPECT_TRUE(note.speakers.isEmpty());
    EXPECT_TRUE(note.keyPoints.isEmpty());
    EXPECT_EQ(note.tags, QStringList { u"kept"_s });
    EXPECT_EQ(note.title, u"T"_s);
}

TEST(NoteRecordTest, UnreadableListIsWrittenBackAsItCameUntilEdited)
{
    const char *text = R"({"id":"a",
        "transcript":[{"speakerId":"s1","start":0,"text":"hi"},"segment in a newer shape"],
        "speakers":[{"id":"s1","label":"Ann","isOwner":"yes"}]})";
    Note note = readNote(text);
    const QJsonObject source = json(text).toObject();

    const QJsonObject untouched = note.toJson();
    EXPECT_EQ(untouched.value("transcript"_L1), source.value("transcript"_L1));
    EXPECT_EQ(untouched.value("speakers"_L1), source.value("speakers"_L1));
    EXPECT_EQ(Note::fromJson(untouched), note) << "a cache round trip keeps the original";

    note.speakers = { Speaker::withLabel(u"s1"_s, u"You"_s) };
    const QJsonObject edited = note.toJson();
    EXPECT_EQ(edited.value("speakers"_L1), json(R"([{"id":"s1","label":"You","isOwner":true}])"));
    EXPECT_EQ(edited.value("transcript"_L1), source.value("transcript"_L1));
}

TEST(NoteRecordTest, ListInAnotherShapeIsWrittenBackAsItCame)
{
    // A service that sends a list in a newer shape (an object, a string, a number, a bool) must
    // not have it erased by the next save of this client.
    const char *text = R"({"id":"a",
        "transcript":{"segments":[{"speakerId":"s1","start":0,"text":"hi"}]},
        "speakers":"see transcript", "tags":7, "keyPoints":true, "waveform":null})";
    Note note = readNote(text);
    const QJsonObject source = json(text).toObject();
    EXPECT_TRUE(note.transcript.isEmpty());
    EXPECT_TRUE(note.speakers.isEmpty());

    const QJsonObject written = note.toJson();
    for (const char *key : { "transcript", "speakers", "tags", "keyPoints" })
        EXPECT_EQ(written.value(QLatin1String(key)), source.value(QLatin1String(key))) << key;
    EXPECT_EQ(written.value("waveform"_L1), QJsonArray()) << "null is an absent list";
    EXPECT_EQ(Note::fromJson(written), note) << "a cache round trip keeps the originals";

    JsonWriter writer;
    note.writeJson(writer);
    EXPECT_EQ(json(writer.take().constData()).toObject(), written) << "the text writer agrees";

    note.tags = { u"Audio"_s };
    EXPECT_EQ(note.toJson().value("tags"_L1), json(R"(["Audio"])"));
}

TEST(NoteRecordTest, ActionItemWithOnlyTextGetsAnIdStableAcrossReads)
{
    const char *text = R"({"id":"a","actionItems":[{"text":"Send"},{"text":"Send"}],
                           "summaries":[{"content":"x"}]})";
    const Note first = readNote(text);
    const Note second = readNote(text);

    ASSERT_EQ(first.actionItems.size(), 2);
    const ActionItem &item = first.actionItems.at(0);
    EXPECT_EQ(item.id.size(), 36);
    EXPECT_EQ(item.id, item.id.toUpper());
    EXPECT_FALSE(item.done);
    EXPECT_EQ(item.status, std::nullopt);
    EXPECT_NE(first.actionItems.at(0).id, first.actionItems.at(1).id);
    EXPECT_EQ(first.summaries.at(0).templateName, u"Summary"_s);
    EXPECT_EQ(first, second);
    EXPECT_NE(readNote(R"({"id":"b","actionItems":[{"text":"Send"}]})").actionItems.at(0).id,
              item.id);
}

TEST(NoteRecordTest, UnknownKeysSurviveAReadAndAWrite)
{
    const char *text = R"({"id":"a","o":{"k":[1,null]},"l":[true,"s"],"s":"v","n":2.5,"b":false,
                           "z":null,"isFavourite":"yes"})";
    const Note note = readNote(text);
    const QJsonObject written = note.toJson();

    EXPECT_EQ(note.extra.size(), 6);
    for (const char *key : { "o", "l", "s", "n", "b", "z" })
        EXPECT_EQ(written.value(QLatin1String(key)),
                  json(text).toObject().value(QLatin1String(key)))
            << key;
    EXPECT_EQ(written.value("isFavourite"_L1), QJsonValue(false));
    EXPECT_FALSE(note.extra.contains(u"isFavourite"_s));
}

TEST(NoteRecordTest, WriterOmitsAndNullsAsDocumented)
{
    Note note;
    note.id = u"a"_s;
    note.version = 4;
    note.updatedAt = u"2025-01-01T00:00:00Z"_s;
    note.processingMode = Note::ProcessingMode::transcribing;

    const QJsonObject written = note.toJson();

    EXPECT_TRUE(written.value("templateId"_L1).isNull());
    EXPECT_TRUE(written.contains("templateId"_L1));
    for (const char *absent :
         { "userId", "content", "locationName", "shareToken", "audioUrl", "processingProgress",
           "ownerName", "ownerAvatarUrl", "updatedAt", "version", "processingMode" })
        EXPECT_FALSE(written.contains(QLatin1String(absent))) << absent;
    EXPECT_EQ(written.value("keyPoints"_L1), QJsonArray());
    EXPECT_EQ(written.value("status"_L1), "ready"_L1);
}

TEST(NoteRecordTest, FullNoteRoundTrips)
{
    const Note note = readNote(R"({"id":"n","userId":"u","userEmail":"e","title":"t",
        "createdAt":"2025-03-04T10:15:30Z","durationSeconds":12.5,"status":"processing",
        "summary":"s","content":"c","keyPoints":["k"],
        "actionItems":[{"id":"i","text":"x","done":true,"status":"in_progress","dueDate":"d",
                        "ownerLabel":"o","sourceTimestamp":3,"contextSnippet":"cs","custom":1}],
        "transcript":[{"speakerId":"s","start":1,"end":2,"text":"t"},{"start":3}],
        "speakers":[{"id":"s","label":"L","isOwner":false}],"tags":["g"],"templateId":"tp",
        "summaries":[{"id":"m","templateId":"tp","templateName":"N","content":"c","createdAt":"x"}],
        "locationName":"l","waveform":[0.1,0.2],"isFavourite":true,"isShared":true,
        "shareToken":"st","audioUrl":"/a","processingProgress":0.15,"invitedEmails":["x@y"],
        "ownerName":"on","ownerAvatarUrl":"oa"})");

    EXPECT_EQ(note.actionItems.at(0).status, ActionItem::Status::inProgress);
    EXPECT_EQ(note.actionItems.at(0).extra.value(u"custom"_s), JSONValue::number(1));
    EXPECT_EQ(note.transcript.at(1).end, std::nullopt);
    EXPECT_EQ(note.speakers.at(0).isOwner, false);
    EXPECT_EQ(Note::fromJson(note.toJson()), note);
}

TEST(NoteRecordTest, ActionItemWriterAlwaysWritesOwnerLabel)
{
    const auto item = ActionItem::fromJson(json(R"({"id":"i","status":"blocked"})"));
    ASSERT_TRUE(item);
    EXPECT_EQ(item->status, std::nullopt);
    EXPECT_EQ(item->toJson(), json(R"({"id":"i","text":"","done":false,"ownerLabel":null})"));
    EXPECT_FALSE(ActionItem::fromJson(json("3")));
}

TEST(NoteRecordTest, SpeakerIsReadStrictly)
{
    EXPECT_TRUE(Speaker::fromJson(json(R"({"id":"s","label":"L","isOwner":null})")));
    EXPECT_FALSE(Speaker::fromJson(json(R"({"id":"s","label":"L","isOwner":1})")));
    EXPECT_FALSE(Speaker::fromJson(json(R"({"id":"s"})")));
    EXPECT_EQ(Speaker::fromJson(json(R"({"id":"s","label":"L"})"))->toJson(),
              json(R"({"id":"s","label":"L"})"));
}

TEST(NoteRecordTest, SpeakerFromLabelMarksOnlyYouAsOwner)
{
    EXPECT_EQ(Speaker::withLabel(u"1"_s, u"  You \n"_s).isOwner, true);
    EXPECT_EQ(Speaker::withLabel(u"1"_s, u"  You \n"_s).label, u"  You \n"_s);
    EXPECT_EQ(Speaker::withLabel(u"1"_s, u"Yours"_s).isOwner, std::nullopt);
}

TEST(NoteRecordTest, CachedNoteCarriesWhatTheNoteWriterLeavesOut)
{
    Note note;
    note.id = u"a"_s;
    note.updatedAt = u"u"_s;
    note.version = 9;
    note.processingMode = Note::ProcessingMode::summarising;

    const CachedNote cached = CachedNote::fromNote(note);
    const auto read = CachedNote::fromJson(cached.toJson());

    ASSERT_TRUE(read);
    EXPECT_EQ(read->restoredNote(), note);
    auto unknownMode = *read;
    unknownMode.processingMode = u"uploading"_s;
    EXPECT_EQ(unknownMode.restoredNote().processingMode, std::nullopt);
}

TEST(NoteRecordTest, CachedNoteRejectsMistypedOptionals)
{
    EXPECT_FALSE(CachedNote::fromJson(json(R"({"note":{"id":"a"},"version":"3"})")));
    EXPECT_FALSE(CachedNote::fromJson(json(R"({"note":{"id":"a"},"version":3.5})")));
    EXPECT_FALSE(CachedNote::fromJson(json(R"({"note":{"id":"a"},"updatedAt":1})")));
    EXPECT_FALSE(CachedNote::fromJson(json(R"({"note":{"title":"a"}})")));
    EXPECT_TRUE(CachedNote::fromJson(json(R"({"note":{"id":"a"},"version":null})")));
}

TEST(NoteRecordTest, TextWriterGivesWhatTheObjectWriterGives)
{
    const char *sources[] = {
        R"({"id":"a"})",
        R"({"id":"q\"\\\/\b\f\n\r\t\u0001\u001f é ü 😀 \ud800","title":"<tag> & ' \u2028",
            "content":"x","userId":"u","locationName":"l","shareToken":"s","audioUrl":"/a",
            "processingProgress":0.15,"ownerName":"o","ownerAvatarUrl":"p","durationSeconds":1e300,
            "waveform":[0,-0.5,1.7976931348623157e308,5e-324,0.1],"templateId":"t",
            "future":{"big":9007199254740993,"list":[1,"two",null,false,{"k":[]}]},
            "actionItems":[{"text":"t","status":"done","dueDate":"d","sourceTimestamp":1.5,
                            "contextSnippet":"c","ownerLabel":"o","custom":[1.25]}],
            "speakers":[{"id":"s","label":"L","isOwner":false},{"id":"t","label":"M"}],
            "transcript":[{"speakerId":"s","start":0.25,"end":1,"text":"hi"},{"text":"no end"}],
            "summaries":[{"content":"c"}],"keyPoints":["k"],"tags":["t"],"invitedEmails":["e"]})",
        R"({"id":"b","transcript":[{"start":1},7],"tags":[1,"x"],"waveform":["loud"],
            "summaries":[{"id":"s"},null],"invitedEmails":[9007199254740993,"e"]})",
    };
    for (const char *source : sources) {
        const Note note = readNote(source);
        JsonWriter writer;
        CachedNote::fromNote(note).writeJson(writer);
        const QByteArray text = writer.take();

        QJsonParseError error;
        const QJsonDocument parsed = QJsonDocument::fromJson(text, &error);
        ASSERT_EQ(error.error, QJsonParseError::NoError) << text.constData();
        // As JSON values: Qt's object comparison tells integers from equal doubles.
        EXPECT_EQ(JSONValue::fromJson(parsed.object()),
                  JSONValue::fromJson(CachedNote::fromNote(note).toJson()))
            << text.constData() << "\n"
            << QJsonDocument(CachedNote::fromNote(note).toJson())
                   .toJson(QJsonDocument::Compact)
                   .constData();
    }

    Note built;
    built.id = u"c"_s;
    built.extra.insert(u"title"_s, JSONValue::string(u"shadowed"_s));
    built.extra.insert(u"userId"_s, JSONValue::string(u"kept while the field is absent"_s));
    built.extra.insert(u"version"_s, JSONValue::number(4));
    JsonWriter writer;
    built.writeJson(writer);
    EXPECT_EQ(JSONValue::fromJson(QJsonDocument::fromJson(writer.take()).object()),
              JSONValue::fromJson(built.toJson()));
    EXPECT_EQ(built.toJson().value("title"_L1), QJsonValue(QString()));
    EXPECT_EQ(built.toJson().value("userId"_L1), "kept while the field is absent"_L1);
}

TEST(NoteRecordTest, NoteWithAnUnreadableListEqualsItselfAfterACacheRoundTrip)
{
    // The cache writes 1.0 as 1, which parses as an integer; the note must still be the same.
    const Note fromService = readNote(R"({"id":"a","waveform":[1.0,"x",2.50]})");
    JsonWriter writer;
    fromService.writeJson(writer);
    const auto fromCache = Note::fromJson(QJsonDocument::fromJson(writer.take()).object());

    ASSERT_TRUE(fromCache);
    EXPECT_EQ(*fromCache, fromService);
}
