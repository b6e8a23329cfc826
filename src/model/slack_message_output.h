#pragma once

#include <QJsonObject>
#include <QString>

#include <optional>

namespace vesko {

class JsonWriter;

// The Slack channel or person a drafted message goes to.
struct SlackDestination
{
    enum class Kind { channel, dm };

    QString id;
    QString name;
    Kind type = Kind::channel;

    static std::optional<Kind> kindFromRawValue(QStringView raw);
    static QString rawValue(Kind kind);

    // Fails with "Unusable Slack destination" without a usable id, name or type.
    static SlackDestination read(const QJsonObject &object);
    void writeJson(JsonWriter &writer) const;

    friend bool operator==(const SlackDestination &, const SlackDestination &) = default;
};

// The payload of a Slack message output; it shares its JSON object with the output's "kind".
struct SlackMessageOutput
{
    // The wire object under "posted".
    struct Posted
    {
        std::optional<QString> url;

        static Posted read(const QJsonObject &object);
        void writeJson(JsonWriter &writer) const;
        friend bool operator==(const Posted &, const Posted &) = default;
    };

    std::optional<QString> connectionId;
    std::optional<SlackDestination> channel;
    QString channelName;
    QString text; // as sent, untrimmed
    std::optional<QString> postedUrl;

    // Fails with "A Slack message needs text" when the text is blank.
    static SlackMessageOutput read(const QJsonObject &object);
    // "kind" first, then the payload's keys, into an object the caller has opened.
    void writeMembers(JsonWriter &writer) const;

    friend bool operator==(const SlackMessageOutput &, const SlackMessageOutput &) = default;
};

} // namespace vesko
