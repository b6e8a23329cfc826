#include "model/json_value.h"
#include "test_json.h"

#include <QJsonDocument>

#include <gtest/gtest.h>

using namespace vesko;

TEST(JSONValueTest, ReadsEachJSONTypeAsItsOwnCase)
{
    struct Case
    {
        const char *json;
        JSONValue::Kind kind;
    } cases[] = {
        { "true", JSONValue::Kind::Bool },    { "1", JSONValue::Kind::Number },
        { "\"1\"", JSONValue::Kind::String }, { "[]", JSONValue::Kind::Array },
        { "{}", JSONValue::Kind::Object },    { "null", JSONValue::Kind::Null },
        { "false", JSONValue::Kind::Bool },   { "-0.5e3", JSONValue::Kind::Number },
    };
    for (const Case &c : cases) {
        const auto value = JSONValue::fromJson(json(c.json));
        ASSERT_TRUE(value) << c.json;
        EXPECT_EQ(value->kind(), c.kind) << c.json;
    }
    EXPECT_FALSE(JSONValue::fromJson(QJsonValue(QJsonValue::Undefined)));
}

TEST(JSONValueTest, NestedTreeWritesBackToTheSameTree)
{
    const QJsonValue source
        = json(R"({"a":[1,2.5,{"b":null,"c":[true,"x"]}],"d":{"e":{}},"f":"text","g":-3})");
    const auto value = JSONValue::fromJson(source);
    ASSERT_TRUE(value);

    EXPECT_EQ(value->toJson(), source);
    EXPECT_EQ(*JSONValue::fromJson(value->toJson()), *value);
    EXPECT_EQ(value->toObject().value(QStringLiteral("f")),
              JSONValue::string(QStringLiteral("text")));
}

TEST(JSONValueTest, EqualityComparesCaseAndPayload)
{
    EXPECT_NE(JSONValue::number(1), JSONValue::boolean(true));
    EXPECT_NE(JSONValue::number(0), JSONValue::null());
    EXPECT_EQ(JSONValue::object({}), JSONValue::object({}));
    EXPECT_EQ(JSONValue::null(), JSONValue::null());
    EXPECT_NE(*JSONValue::fromJson(json("[1,2]")), *JSONValue::fromJson(json("[2,1]")));
    EXPECT_EQ(*JSONValue::fromJson(json(R"({"a":1,"b":2})")),
              *JSONValue::fromJson(json(R"({"b":2,"a":1.0})")));
    EXPECT_NE(*JSONValue::fromJson(json(R"({"a":1})")),
              *JSONValue::fromJson(json(R"({"a":1,"b":null})")));
}

TEST(JSONValueTest, NumbersAreDoublesEvenWhenTheTextIsALargeInteger)
{
    const auto value = JSONValue::fromJson(json("[9007199254740993]"));
    ASSERT_TRUE(value);

    const double held = value->toArray().at(0).toNumber();
    EXPECT_EQ(held, 9007199254740992.0);
    EXPECT_EQ(value->toJson().toArray().at(0).toDouble(), 9007199254740992.0);
}

TEST(JSONValueTest, DecodeExtraKeepsUnexcludedKeysIncludingNulls)
{
    const QJsonObject object = json(R"({"id":"n1","title":"t","x":null,"y":{"z":[1]}})").toObject();

    const auto none = decodeExtra(object,
                                  { QStringLiteral("id"), QStringLiteral("title"),
                                    QStringLiteral("x"), QStringLiteral("y") });
    const auto extra = decodeExtra(object, { QStringLiteral("id"), QStringLiteral("title") });

    EXPECT_TRUE(none.isEmpty());
    ASSERT_EQ(extra.size(), 2);
    EXPECT_EQ(extra.value(QStringLiteral("x")), JSONValue::null());
    EXPECT_EQ(extra.value(QStringLiteral("y")), *JSONValue::fromJson(json(R"({"z":[1]})")));
}

TEST(JSONValueTest, EncodeExtraWritesEveryEntryUnderItsKey)
{
    QJsonObject into { { QStringLiteral("a"), 1 } };
    encodeExtra({ { QStringLiteral("a"), JSONValue::string(QStringLiteral("s")) },
                  { QStringLiteral("b"), JSONValue::boolean(false) } },
                into);
    EXPECT_EQ(into, json(R"({"a":"s","b":false})").toObject());
}

TEST(AnyCodingKeyTest, HasOnlyAStringForm)
{
    const AnyCodingKey key = AnyCodingKey::fromString(QStringLiteral("title"));
    EXPECT_EQ(key, AnyCodingKey::fromString(QStringLiteral("title")));
    EXPECT_EQ(qHash(key), qHash(AnyCodingKey::fromString(QStringLiteral("title"))));
    EXPECT_NE(key, AnyCodingKey::fromString(QStringLiteral("Title")));
    EXPECT_FALSE(key.intValue());
    EXPECT_FALSE(AnyCodingKey::fromInt(3));
    EXPECT_TRUE(key.description().contains(QStringLiteral("\"title\"")));
}
