#pragma once

#include "model/json_value.h"

#include <QHash>
#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <optional>

namespace vesko {

class JsonWriter;

// One summary tab of a note.
struct NoteSummary
{
    QString id;
    QString templateId;
    QString templateName = QStringLiteral("Summary");
    QString content;
    QString createdAt;

    // `idSeed` names the place of the element (note, list, position); a summary that arrives
    // without an id gets one derived from the seed and its content, so that reading the same JSON
    // twice gives equal summaries.
    static std::optional<NoteSummary> fromJson(const QJsonValue &value, const QString &idSeed = {});
    QJsonObject toJson() const;
    void writeJson(JsonWriter &writer) const;

    friend bool operator==(const NoteSummary &, const NoteSummary &) = default;
};

// One turn of the transcript; times in seconds into the recording.
struct TranscriptSegment
{
    QString speakerId;
    double start = 0;
    std::optional<double> end;
    QString text;

    static std::optional<TranscriptSegment> fromJson(const QJsonValue &value);
    QJsonObject toJson() const;
    void writeJson(JsonWriter &writer) const;

    friend bool operator==(const TranscriptSegment &, const TranscriptSegment &) = default;
};

struct Speaker
{
    QString id;
    QString label;
    std::optional<bool> isOwner; // true marks the signed-in user; never false from the editor

    // A speaker named by the user: "you", whatever its case and surrounding blanks, is the owner.
    static Speaker withLabel(const QString &id, const QString &label);

    static std::optional<Speaker> fromJson(const QJsonValue &value);
    QJsonObject toJson() const;
    void writeJson(JsonWriter &writer) const;

    friend bool operator==(const Speaker &, const Speaker &) = default;
};

inline size_t qHash(const Speaker &speaker, size_t seed = 0)
{
    return qHashMulti(seed, speaker.id, speaker.label, speaker.isOwner.has_value(),
                      speaker.isOwner.value_or(false));
}

struct ActionItem
{
    enum class Status { todo, inProgress, done };
    static constexpr Status allStatuses[] = { Status::todo, Status::inProgress, Status::done };

    QString id;
    QString text;
    bool done = false;
    std::optional<Status> status;
    std::optional<QString> dueDate;
    std::optional<QString> ownerLabel;
    std::optional<double> sourceTimestamp;
    std::optional<QString> contextSnippet;
    JSONValue::Object extra;

    static const QSet<QString> &knownKeys();
    static QString rawValue(Status status);
    static std::optional<Status> statusFromRawValue(QStringView raw);

    // See NoteSummary::fromJson for `idSeed`.
    static std::optional<ActionItem> fromJson(const QJsonValue &value, const QString &idSeed = {});
    QJsonObject toJson() const;
    // The same members as toJson(), straight as text.
    void writeJson(JsonWriter &writer) const;

    friend bool operator==(const ActionItem &, const ActionItem &) = default;
};

// A list member from the service kept as it arrived: an array with an element this client cannot
// read, or a value of another shape altogether (an object, a string, a number, a bool). Compared
// as JSON values, so that 1 and 1.0 are the same number whichever way the text was parsed.
struct UnreadableList
{
    QJsonValue original;

    friend bool operator==(const UnreadableList &a, const UnreadableList &b)
    {
        return sameJSON(a.original, b.original);
    }
};

struct Note
{
    enum class Status { capturing, processing, ready, failed };
    enum class ProcessingMode { transcribing, summarising };

    QString id;
    std::optional<QString> userId;
    QString userEmail;
    QString title;
    QString createdAt;
    double durationSeconds = 0;
    Status status = Status::ready;
    QString summary;
    std::optional<QString> content;
    QStringList keyPoints;
    QList<ActionItem> actionItems;
    QList<TranscriptSegment> transcript;
    QList<Speaker> speakers;
    QStringList tags;
    std::optional<QString> templateId;
    QList<NoteSummary> summaries;
    std::optional<QString> locationName;
    QList<double> waveform;
    bool isFavourite = false;
    bool isShared = false;
    std::optional<QString> shareToken;
    std::optional<QString> audioUrl;
    std::optional<double> processingProgress;
    QStringList invitedEmails;
    std::optional<QString> ownerName;
    std::optional<QString> ownerAvatarUrl;
    std::optional<QString> updatedAt;
    std::optional<qint64> version;
    std::optional<ProcessingMode> processingMode;
    JSONValue::Object extra;

    // Lists that arrived with an element this client cannot read, or in another JSON shape than a
    // list, as they arrived, by key. Such a list reads as empty, and while it stays empty the
    // writer sends the original back, so that a save never erases a transcript or speakers the
    // service holds in a newer shape. Once the list is given elements, they are written instead.
    QHash<QString, UnreadableList> unreadableLists;

    static const QSet<QString> &knownKeys();
    static QString rawValue(Status status);
    static QString rawValue(ProcessingMode mode);
    static std::optional<Status> statusFromRawValue(QStringView raw);
    static std::optional<ProcessingMode> processingModeFromRawValue(QStringView raw);

    // Fails only for a value that is not an object or an "id" that is missing or not a string.
    static std::optional<Note> fromJson(const QJsonValue &value);
    // Leaves out "updatedAt", "version" and "processingMode"; see CachedNote.
    QJsonObject toJson() const;
    // The same members as toJson(), straight as text (for the cache's large files).
    void writeJson(JsonWriter &writer) const;

    friend bool operator==(const Note &, const Note &) = default;
};

// One element of the note cache's file: the written note and the three fields the note writer
// leaves out.
struct CachedNote
{
    Note note;
    std::optional<QString> updatedAt;
    std::optional<qint64> version;
    std::optional<QString> processingMode;

    static CachedNote fromNote(const Note &note);
    Note restoredNote() const;

    static std::optional<CachedNote> fromJson(const QJsonValue &value);
    QJsonObject toJson() const;
    void writeJson(JsonWriter &writer) const;

    friend bool operator==(const CachedNote &, const CachedNote &) = default;
};

} // namespace vesko
