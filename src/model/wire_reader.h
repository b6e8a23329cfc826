#pragma once

#include "model/json_writer.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QString>
#include <QStringList>

#include <exception>
#include <optional>
#include <string>

// The reading modes of the conversation and agent records. Every field is read in one of them:
// - mandatory: missing, null or another JSON type fails the record;
// - defaulted: missing or null gives the default, another JSON type fails the record;
// - tolerant: missing, null or another JSON type gives the default and the record survives.
// A failure is a thrown DecodingError; a tolerant read of a nested record catches it, so a bad
// value deep inside only empties the field that holds it.
namespace vesko {

// Why a record could not be read: the key where it went wrong and a sentence saying what.
class DecodingError : public std::exception
{
public:
    enum class Kind { keyNotFound, valueNotFound, typeMismatch, dataCorrupted };

    DecodingError(Kind kind, QString key, QString description);
    // A value of the right type that the record refuses, with the record's own sentence.
    static DecodingError dataCorrupted(QString key, QString description)
    {
        return { Kind::dataCorrupted, std::move(key), std::move(description) };
    }

    Kind kind() const { return m_kind; }
    const QString &key() const { return m_key; }
    const QString &description() const { return m_description; }
    const char *what() const noexcept override { return m_what.c_str(); }

private:
    Kind m_kind;
    QString m_key;
    QString m_description;
    std::string m_what;
};

// White space and line breaks at both ends: Unicode space, line and paragraph separators, tab,
// U+000A to U+000D and U+0085.
QString trimmedPlain(QStringView text);
// Unicode space separators and tabs at both ends only; line breaks stay.
QString trimmedOfSpaces(QStringView text);
// Empty after plain trimming gives none.
std::optional<QString> nonEmptyTrimmed(const std::optional<QString> &text);

namespace Wire {

// The value as an object; anything else fails with a type mismatch at `key`.
QJsonObject object(const QJsonValue &value, QStringView key = {});
// A member; null reads as missing, as every mode treats them alike.
QJsonValue member(const QJsonObject &object, QLatin1StringView key);

QString mandatoryString(const QJsonObject &object, QLatin1StringView key);

QString defaultedString(const QJsonObject &object, QLatin1StringView key,
                        const QString &fallback = {});
std::optional<QString> defaultedOptionalString(const QJsonObject &object, QLatin1StringView key);
bool defaultedBool(const QJsonObject &object, QLatin1StringView key, bool fallback);
// A list of strings only: a non-string element fails the record.
std::optional<QStringList> defaultedOptionalStringList(const QJsonObject &object,
                                                       QLatin1StringView key);

std::optional<QString> tolerantString(const QJsonObject &object, QLatin1StringView key);
std::optional<bool> tolerantBool(const QJsonObject &object, QLatin1StringView key);
std::optional<double> tolerantNumber(const QJsonObject &object, QLatin1StringView key);
// The whole list, or none when it is missing or any element is not a string.
std::optional<QStringList> tolerantStringList(const QJsonObject &object, QLatin1StringView key);

// A JSON integer unchanged, else a finite number truncated toward zero; none for anything else,
// and for a number outside the 64-bit range (no value rather than a wrapped one).
std::optional<qint64> wholeNumber(const QJsonValue &value);
// As wholeNumber, then a string holding a base-10 integer with an optional sign and nothing
// else; none when no reading succeeds.
std::optional<qint64> flexibleInteger(const QJsonValue &value);

// A nested record read tolerantly: none when it is missing or fails.
template<typename Read>
auto tolerantRecord(const QJsonObject &object, QLatin1StringView key, Read read)
    -> std::optional<decltype(read(QJsonObject()))>
{
    const QJsonValue value = member(object, key);
    if (!value.isObject())
        return std::nullopt;
    try {
        return read(value.toObject());
    } catch (const DecodingError &) {
        return std::nullopt;
    }
}

// A list read element by element: elements that fail are dropped, the others keep their order.
// Missing, null or a value that is no list gives `present` false and an empty list.
template<typename Read>
auto elementwiseList(const QJsonValue &value, Read read, bool *present = nullptr)
    -> QList<decltype(read(QJsonObject()))>
{
    QList<decltype(read(QJsonObject()))> list;
    if (present)
        *present = value.isArray();
    if (!value.isArray())
        return list;
    const QJsonArray array = value.toArray();
    list.reserve(array.size());
    for (const QJsonValue &element : array) {
        if (!element.isObject())
            continue;
        try {
            list.append(read(element.toObject()));
        } catch (const DecodingError &) {
        }
    }
    return list;
}

// A list read as a whole, tolerantly: one element that fails gives none.
template<typename Read>
auto wholeList(const QJsonValue &value, Read read)
    -> std::optional<QList<decltype(read(QJsonObject()))>>
{
    if (!value.isArray())
        return std::nullopt;
    const QJsonArray array = value.toArray();
    QList<decltype(read(QJsonObject()))> list;
    list.reserve(array.size());
    try {
        for (const QJsonValue &element : array) {
            if (!element.isObject())
                return std::nullopt;
            list.append(read(element.toObject()));
        }
    } catch (const DecodingError &) {
        return std::nullopt;
    }
    return list;
}

// A record's reader as the service client calls it: none instead of an error.
template<typename Record> std::optional<Record> readOptional(const QJsonValue &value)
{
    if (!value.isObject())
        return std::nullopt;
    try {
        return Record::read(value.toObject());
    } catch (const DecodingError &) {
        return std::nullopt;
    }
}

// Writing keeps each record's key order, so records write JSON text through a JsonWriter; the
// object form for request bodies is read back from that text.
void field(JsonWriter &writer, QLatin1StringView key, const QString &value);
void field(JsonWriter &writer, QLatin1StringView key, const QStringList &value);
void field(JsonWriter &writer, QLatin1StringView key, bool value);
void field(JsonWriter &writer, QLatin1StringView key, qint64 value);
// A bare literal would pick the boolean overload.
void field(JsonWriter &writer, QLatin1StringView key, const char *value) = delete;
// Null when absent.
void field(JsonWriter &writer, QLatin1StringView key, const std::optional<QString> &value);
// Nothing at all when absent.
void fieldIfPresent(JsonWriter &writer, QLatin1StringView key, const std::optional<QString> &value);

template<typename Record> QByteArray text(const Record &record)
{
    JsonWriter writer;
    record.writeJson(writer);
    return writer.take();
}

template<typename Record> QJsonObject toObject(const Record &record)
{
    return QJsonDocument::fromJson(text(record)).object();
}

} // namespace Wire

} // namespace vesko
