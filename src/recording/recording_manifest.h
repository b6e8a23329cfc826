#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

namespace vesko {

// A recording id names its folder: 1 to 64 ASCII letters, digits or "-". Anything else never
// reaches the file system.
bool isValidRecordingId(const QString &id);

// "manifest.json" of one recording folder.
struct RecordingManifest
{
    enum class State { Recording, Finished };

    QString id; // equal to the folder's name
    QString userId;
    QString createdAt; // ISO 8601, UTC, milliseconds, "Z"
    QString templateId;
    QString templateName;
    std::optional<QString> meetingName;
    qint64 durationSeconds = 0;
    State state = State::Recording;
    qint64 attempts = 0; // failed uploads

    friend bool operator==(const RecordingManifest &, const RecordingManifest &) = default;

    // Pretty-printed, keys in sorted order, "meetingName" left out when absent.
    QByteArray toJson() const;
    // Every key is mandatory except "meetingName" (missing or null); a wrong type or an unknown
    // state makes the whole manifest unreadable. Unknown keys are ignored.
    static std::optional<RecordingManifest> fromJson(const QByteArray &json);
};

QString recordingStateRawValue(RecordingManifest::State state);

} // namespace vesko
