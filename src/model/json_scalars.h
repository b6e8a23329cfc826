#pragma once

#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <cmath>
#include <optional>

namespace vesko {

// Readers of one JSON value of an exact type: none when the value has another type (or is
// missing), never a conversion.

inline std::optional<QString> jsonString(const QJsonValue &value)
{
    return value.isString() ? std::optional(value.toString()) : std::nullopt;
}

inline std::optional<bool> jsonBool(const QJsonValue &value)
{
    return value.isBool() ? std::optional(value.toBool()) : std::nullopt;
}

inline std::optional<double> jsonNumber(const QJsonValue &value)
{
    return value.isDouble() ? std::optional(value.toDouble()) : std::nullopt;
}

// A whole number that fits a 64-bit signed integer.
inline std::optional<qint64> jsonInteger(const QJsonValue &value)
{
    if (!value.isDouble())
        return std::nullopt;
    const QVariant variant = value.toVariant();
    if (variant.typeId() == QMetaType::LongLong)
        return variant.toLongLong();
    const double number = value.toDouble();
    if (std::trunc(number) != number || number < -9223372036854775808.0
        || number >= 9223372036854775808.0)
        return std::nullopt;
    return static_cast<qint64>(number);
}

// A number truncated toward zero; none when it does not fit a 64-bit signed integer.
inline std::optional<qint64> jsonTruncatedInteger(const QJsonValue &value)
{
    if (!value.isDouble())
        return std::nullopt;
    const QVariant variant = value.toVariant();
    if (variant.typeId() == QMetaType::LongLong)
        return variant.toLongLong();
    const double number = std::trunc(value.toDouble());
    if (!std::isfinite(number) || number < -9223372036854775808.0
        || number >= 9223372036854775808.0)
        return std::nullopt;
    return static_cast<qint64>(number);
}

// An array of strings only.
inline std::optional<QStringList> jsonStringList(const QJsonValue &value)
{
    if (!value.isArray())
        return std::nullopt;
    QStringList list;
    for (const QJsonValue &element : value.toArray()) {
        if (!element.isString())
            return std::nullopt;
        list.append(element.toString());
    }
    return list;
}

// An optional member: missing or null leaves `into` as it is; another type than `read` takes
// fails.
template<typename T, typename Read>
bool optionalMember(const QJsonObject &object, QLatin1StringView key, std::optional<T> &into,
                    Read read)
{
    const QJsonValue value = object.value(key);
    if (value.isUndefined() || value.isNull())
        return true;
    into = read(value);
    return into.has_value();
}

} // namespace vesko
