#pragma once

#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QString>
#include <QStringList>
#include <QUuid>

#include <optional>

// The small records besides notes and settings. Unlike those, they are read strictly: a mandatory
// member that is missing, null or of another JSON type fails the read of the whole record.
namespace vesko {

struct TemplateIndustry
{
    QString id;
    QString label;
    QString blurb;
    qint64 count = 0;

    static std::optional<TemplateIndustry> fromJson(const QJsonValue &value);
    QJsonObject toJson() const;

    friend bool operator==(const TemplateIndustry &, const TemplateIndustry &) = default;
};

struct TemplateSummary
{
    QString id;
    QString name;
    QString industry; // the id of its TemplateIndustry
    QString description;

    static std::optional<TemplateSummary> fromJson(const QJsonValue &value);
    QJsonObject toJson() const;

    friend bool operator==(const TemplateSummary &, const TemplateSummary &) = default;
};

// The template catalogue. Its lists are read whole: one bad element fails the catalogue.
struct TemplateIndex
{
    QString defaultTemplateId;
    QStringList featuredTemplateIds;
    QList<TemplateIndustry> industries;
    QList<TemplateSummary> templates;

    static std::optional<TemplateIndex> fromJson(const QJsonValue &value);
};

struct TemplateDetail
{
    QString id;
    QString name;
    QString persona;
    QString description;
    QString industry;
    QString industryLabel;
    QStringList outline; // one entry per section of the summary, in order

    static std::optional<TemplateDetail> fromJson(const QJsonValue &value);

    friend bool operator==(const TemplateDetail &, const TemplateDetail &) = default;
};

// The template the user picked, as the gallery hands it on. It has no JSON form.
struct TemplateChoice
{
    QString id;
    QString name;

    friend bool operator==(const TemplateChoice &, const TemplateChoice &) = default;
};

inline size_t qHash(const TemplateChoice &choice, size_t seed = 0)
{
    return qHashMulti(seed, choice.id, choice.name);
}

// The reply of the sharing calls; every member is optional.
struct ShareState
{
    std::optional<bool> isShared;
    std::optional<QString> shareToken;
    std::optional<QStringList> invitedEmails;
    std::optional<QString> shareUrl;

    static std::optional<ShareState> fromJson(const QJsonValue &value);
};

struct VoiceProfile
{
    bool enrolled = false;
    std::optional<QString> recordedAt; // ISO 8601 date-time
    std::optional<double> speechSeconds;

    static std::optional<VoiceProfile> fromJson(const QJsonValue &value);
    // Leaves out what is absent, rather than writing null.
    QJsonObject toJson() const;

    friend bool operator==(const VoiceProfile &, const VoiceProfile &) = default;
};

// One message of an Ask chat. Its id is local: every new or read message gets a fresh one.
struct ChatMessage
{
    enum class Role { user, assistant };

    QUuid id = QUuid::createUuid();
    Role role = Role::user;
    QString text;
    std::optional<QString> statusLabel;

    static QString rawValue(Role role);
    static std::optional<Role> roleFromRawValue(QStringView raw);

    static std::optional<ChatMessage> fromJson(const QJsonValue &value);
    // "role" and "text" only.
    QJsonObject toJson() const;

    friend bool operator==(const ChatMessage &, const ChatMessage &) = default;
};

inline size_t qHash(ChatMessage::Role role, size_t seed = 0)
{
    return qHash(ChatMessage::rawValue(role), seed);
}

} // namespace vesko
