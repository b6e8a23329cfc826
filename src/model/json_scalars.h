#pragma once

#include <QJsonValue>
#include <QString>
#include <QVariant>

#include <cmath>
#include <optional>

namespace vesko {

// Readers of one JSON scalar of an exact type: none when the value has another type (or is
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

} // namespace vesko
