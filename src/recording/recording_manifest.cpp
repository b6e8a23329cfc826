/*
 * Turns a recording's manifest into JSON and back, and decides which strings may serve as a
 * recording id. Reading is strict: the text passes through small typed field readers that yield
 * nothing on a missing key or a wrong type, and one such gap rejects the whole manifest. A caller
 * therefore gets either a completely filled manifest or none, never one with defaults in place of
 * bad values.
 */
#include "recording/recording_manifest.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <cmath>

namespace vesko {

bool isValidRecordingId(const QString &id)
{
    if (id.isEmpty() || id.size() > 64)
        return false;
    // Plain ASCII ranges are compared, so accented letters fail too. With "/" and "." excluded, no
    // id can be ".." or reach outside the folder it is appended to.
    for (QChar c : id) {
        const char16_t u = c.unicode();
        const bool ok = (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9')
            || u == '-';
        if (!ok)
            return false;
    }
    return true;
}

QString recordingStateRawValue(RecordingManifest::State state)
{
    return state == RecordingManifest::State::Recording ? QStringLiteral("recording")
                                                        : QStringLiteral("finished");
}

QByteArray RecordingManifest::toJson() const
{
    QJsonObject object;
    object.insert(QStringLiteral("id"), id);
    object.insert(QStringLiteral("userId"), userId);
    object.insert(QStringLiteral("createdAt"), createdAt);
    object.insert(QStringLiteral("templateId"), templateId);
    object.insert(QStringLiteral("templateName"), templateName);
    if (meetingName)
        object.insert(QStringLiteral("meetingName"), *meetingName);
    object.insert(QStringLiteral("durationSeconds"), durationSeconds);
    object.insert(QStringLiteral("state"), recordingStateRawValue(state));
    object.insert(QStringLiteral("attempts"), attempts);
    // QJsonObject keeps its keys sorted, which is the order the file promises.
    return QJsonDocument(object).toJson(QJsonDocument::Indented);
}

namespace {

std::optional<QString> stringField(const QJsonObject &object, const char *key)
{
    const QJsonValue value = object.value(QLatin1String(key));
    if (!value.isString())
        return std::nullopt;
    return value.toString();
}

// Accepts whole numbers only: 12 and 12.0 pass, while 12.5 or "12" in quotes give nothing. JSON
// numbers arrive as doubles, and the bound of 9.0e15 lies below 2^53 (about 9.007e15), so the
// conversion to qint64 stays exact and cannot overflow.
std::optional<qint64> integerField(const QJsonObject &object, const char *key)
{
    const QJsonValue value = object.value(QLatin1String(key));
    if (!value.isDouble())
        return std::nullopt;
    const double number = value.toDouble();
    if (!std::isfinite(number) || std::floor(number) != number || std::abs(number) > 9.0e15)
        return std::nullopt;
    return qint64(number);
}

} // namespace

std::optional<RecordingManifest> RecordingManifest::fromJson(const QByteArray &json)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(json, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    const QJsonObject object = document.object();

    auto id = stringField(object, "id");
    auto userId = stringField(object, "userId");
    auto createdAt = stringField(object, "createdAt");
    auto templateId = stringField(object, "templateId");
    auto templateName = stringField(object, "templateName");
    auto state = stringField(object, "state");
    auto duration = integerField(object, "durationSeconds");
    auto attempts = integerField(object, "attempts");
    if (!id || !userId || !createdAt || !templateId || !templateName || !state || !duration
        || !attempts)
        return std::nullopt;

    RecordingManifest manifest;
    if (*state == QLatin1String("recording"))
        manifest.state = State::Recording;
    else if (*state == QLatin1String("finished"))
        manifest.state = State::Finished;
    else
        return std::nullopt;

    // Read apart from the mandatory fields, because stringField() cannot tell an absent name,
    // which is fine, from one of the wrong type, which rejects the manifest.
    const QJsonValue meetingName = object.value(QLatin1String("meetingName"));
    if (meetingName.isString())
        manifest.meetingName = meetingName.toString();
    else if (!meetingName.isUndefined() && !meetingName.isNull())
        return std::nullopt;

    manifest.id = *id;
    manifest.userId = *userId;
    manifest.createdAt = *createdAt;
    manifest.templateId = *templateId;
    manifest.templateName = *templateName;
    manifest.durationSeconds = *duration;
    manifest.attempts = *attempts;
    return manifest;
}

} // namespace vesko
