/*
 * Parses the JSON messages of two streaming speech services and maps provider names to and from
 * the enum. Both read() functions first pass the bytes through topLevelObject(), so malformed JSON
 * or a top level that is not an object gives no message. They then differ in strictness: the
 * Soniox reader keeps the message and leaves a bad field at its default, while the AssemblyAI
 * reader rejects the message at the first mistyped field.
 */
#include "dictation/dictation_provider.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>

#include <cmath>

namespace vesko {

namespace {

std::optional<QJsonObject> topLevelObject(const QByteArray &bytes)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    return document.object();
}

// A JSON number that is a whole number within 64 bits.
std::optional<qint64> jsonInteger(const QJsonValue &value)
{
    if (!value.isDouble())
        return std::nullopt;
    const double number = value.toDouble();
    // The bounds are -2^63, which fits, and 2^63, which does not. A value of 3.0 gives 3, while
    // 3.5 and 1e19 give nothing.
    if (!std::isfinite(number) || std::trunc(number) != number || number < -9.2233720368547758e18
        || number >= 9.2233720368547758e18)
        return std::nullopt;
    return value.toInteger();
}

// Reads a code sent as a number or as decimal text: "503" gives 503. Text that is not a decimal
// number, or that overflows 64 bits, gives -1, so the code still counts as present. A missing
// field or a fractional number gives nothing.
std::optional<qint64> errorCodeOf(const QJsonValue &value)
{
    if (value.isString()) {
        static const QRegularExpression decimal(QStringLiteral("^[+-]?[0-9]+$"));
        const QString text = value.toString();
        if (!decimal.match(text).hasMatch())
            return -1;
        bool ok = false;
        const qint64 code = text.toLongLong(&ok);
        return ok ? code : -1;
    }
    return jsonInteger(value);
}

} // namespace

QString rawValue(DictationProvider provider)
{
    switch (provider) {
    case DictationProvider::soniox:
        return QStringLiteral("soniox");
    case DictationProvider::assemblyai:
        return QStringLiteral("assemblyai");
    }
    return QString();
}

std::optional<DictationProvider> dictationProviderFromRawValue(const QString &raw)
{
    if (raw == QLatin1String("soniox"))
        return DictationProvider::soniox;
    if (raw == QLatin1String("assemblyai"))
        return DictationProvider::assemblyai;
    return std::nullopt;
}

std::optional<SonioxMessage> SonioxMessage::read(const QByteArray &bytes)
{
    const std::optional<QJsonObject> object = topLevelObject(bytes);
    if (!object)
        return std::nullopt;
    SonioxMessage message;
    const QJsonValue tokens = object->value(QLatin1String("tokens"));
    if (tokens.isArray()) {
        QList<SonioxToken> list;
        bool allObjects = true;
        for (const QJsonValue &element : tokens.toArray()) {
            // One element that is not an object discards the whole list and leaves tokens unset;
            // an empty array gives a list that is set but empty.
            if (!element.isObject()) {
                allObjects = false;
                break;
            }
            const QJsonObject token = element.toObject();
            const QJsonValue text = token.value(QLatin1String("text"));
            const QJsonValue isFinal = token.value(QLatin1String("is_final"));
            list.append({ text.isString() ? text.toString() : QString(),
                          isFinal.isBool() && isFinal.toBool() });
        }
        if (allObjects)
            message.tokens = list;
    }
    const QJsonValue finished = object->value(QLatin1String("finished"));
    if (finished.isBool())
        message.finished = finished.toBool();
    message.errorCode = errorCodeOf(object->value(QLatin1String("error_code")));
    const QJsonValue errorMessage = object->value(QLatin1String("error_message"));
    if (errorMessage.isString())
        message.errorMessage = errorMessage.toString();
    return message;
}

std::optional<AssemblyAIMessage> AssemblyAIMessage::read(const QByteArray &bytes)
{
    const std::optional<QJsonObject> object = topLevelObject(bytes);
    if (!object)
        return std::nullopt;
    AssemblyAIMessage message;
    // Treats null like a missing key, so only a present, non-null value can fail the type checks
    // below. The value it looked up is left in `value` for the check that follows.
    const auto present = [&](const char *key, QJsonValue &value) {
        value = object->value(QLatin1String(key));
        return !value.isUndefined() && !value.isNull();
    };
    QJsonValue value;
    if (present("type", value)) {
        if (!value.isString())
            return std::nullopt;
        message.type = value.toString();
    }
    if (present("turn_order", value)) {
        // A number such as 1.5 is present but not whole, so it rejects the message just as a
        // string would.
        message.turnOrder = jsonInteger(value);
        if (!message.turnOrder)
            return std::nullopt;
    }
    if (present("transcript", value)) {
        if (!value.isString())
            return std::nullopt;
        message.transcript = value.toString();
    }
    if (present("turn_is_formatted", value)) {
        if (!value.isBool())
            return std::nullopt;
        message.turnIsFormatted = value.toBool();
    }
    return message;
}

} // namespace vesko
