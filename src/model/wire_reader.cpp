/*
 * Turns JSON members into typed values, trims text and writes single members. The mandatory and
 * defaulted readers throw DecodingError on a wrong type, through the shared mismatch helper; the
 * defaulted ones first pass through member, which folds null into missing. The tolerant readers
 * delegate to the JSON scalar helpers and report an unusable value as none. On the writing side,
 * each field overload sends a key and then its value to the JsonWriter.
 */
#include "model/wire_reader.h"

#include "model/json_scalars.h"

#include <limits>

namespace vesko {

using namespace Qt::StringLiterals;

// m_what is built from the members because the parameters have been moved from by then. This
// relies on m_what being declared last in the class, since members are initialised in declaration
// order. Storing the text lets what() return a pointer that stays valid as long as the exception
// does.
DecodingError::DecodingError(Kind kind, QString key, QString description)
    : m_kind(kind)
    , m_key(std::move(key))
    , m_description(std::move(description))
    , m_what(QString(m_key + u": "_s + m_description).toStdString())
{
}

namespace {

// The category covers the no-break space U+00A0 as well, but not the line separator U+2028 or a
// newline.
bool isSpaceOrTab(QChar c)
{
    return c == u'\t' || c.category() == QChar::Separator_Space;
}

} // namespace

QString trimmedPlain(QStringView text)
{
    // QChar::isSpace is exactly this set: Z*, U+0009 to U+000D and U+0085.
    return text.trimmed().toString();
}

QString trimmedOfSpaces(QStringView text)
{
    qsizetype start = 0;
    qsizetype end = text.size();
    while (start < end && isSpaceOrTab(text[start]))
        ++start;
    while (end > start && isSpaceOrTab(text[end - 1]))
        --end;
    // " a\n " becomes "a\n": the trim stops at the line break. For text of blanks alone, start has
    // reached end, and the slice is empty.
    return text.sliced(start, end - start).toString();
}

std::optional<QString> nonEmptyTrimmed(const std::optional<QString> &text)
{
    if (!text)
        return std::nullopt;
    QString trimmed = trimmedPlain(*text);
    if (trimmed.isEmpty())
        return std::nullopt;
    return trimmed;
}

namespace Wire {

namespace {

// Being noreturn, it lets callers carry on below the check as if the type were proved.
[[noreturn]] void mismatch(QLatin1StringView key, const char *expected)
{
    throw DecodingError(DecodingError::Kind::typeMismatch, QString(key),
                        u"Expected "_s + QLatin1StringView(expected) + u" at \""_s + key
                            + u"\"."_s);
}

} // namespace

QJsonObject object(const QJsonValue &value, QStringView key)
{
    if (!value.isObject())
        throw DecodingError(DecodingError::Kind::typeMismatch, key.toString(),
                            u"Expected an object."_s);
    return value.toObject();
}

QJsonValue member(const QJsonObject &object, QLatin1StringView key)
{
    const QJsonValue value = object.value(key);
    // A missing key already reads as undefined, so callers need a single isUndefined test for both
    // cases.
    return value.isNull() ? QJsonValue(QJsonValue::Undefined) : value;
}

QString mandatoryString(const QJsonObject &object, QLatin1StringView key)
{
    // Read directly, not through member, which would turn null into undefined and lose the
    // difference between keyNotFound and valueNotFound.
    const QJsonValue value = object.value(key);
    if (value.isUndefined())
        throw DecodingError(DecodingError::Kind::keyNotFound, QString(key),
                            u"No value for the key \""_s + key + u"\"."_s);
    if (value.isNull())
        throw DecodingError(DecodingError::Kind::valueNotFound, QString(key),
                            u"Expected a string but found null at \""_s + key + u"\"."_s);
    if (!value.isString())
        mismatch(key, "a string");
    return value.toString();
}

QString defaultedString(const QJsonObject &object, QLatin1StringView key, const QString &fallback)
{
    const QJsonValue value = member(object, key);
    if (value.isUndefined())
        return fallback;
    // An empty string is a value of the right type and is returned as it is, without the fallback.
    if (!value.isString())
        mismatch(key, "a string");
    return value.toString();
}

std::optional<QString> defaultedOptionalString(const QJsonObject &object, QLatin1StringView key)
{
    const QJsonValue value = member(object, key);
    if (value.isUndefined())
        return std::nullopt;
    if (!value.isString())
        mismatch(key, "a string");
    return value.toString();
}

bool defaultedBool(const QJsonObject &object, QLatin1StringView key, bool fallback)
{
    const QJsonValue value = member(object, key);
    if (value.isUndefined())
        return fallback;
    if (!value.isBool())
        mismatch(key, "a boolean");
    return value.toBool();
}

std::optional<QStringList> defaultedOptionalStringList(const QJsonObject &object,
                                                       QLatin1StringView key)
{
    const QJsonValue value = member(object, key);
    if (value.isUndefined())
        return std::nullopt;
    std::optional<QStringList> list = jsonStringList(value);
    // Missing and null have returned already, so none here means a value that is no list or an
    // element that is no string.
    if (!list)
        mismatch(key, "a list of strings");
    return list;
}

std::optional<QString> tolerantString(const QJsonObject &object, QLatin1StringView key)
{
    return jsonString(object.value(key));
}

std::optional<bool> tolerantBool(const QJsonObject &object, QLatin1StringView key)
{
    return jsonBool(object.value(key));
}

std::optional<double> tolerantNumber(const QJsonObject &object, QLatin1StringView key)
{
    return jsonNumber(object.value(key));
}

std::optional<QStringList> tolerantStringList(const QJsonObject &object, QLatin1StringView key)
{
    return jsonStringList(object.value(key));
}

std::optional<qint64> wholeNumber(const QJsonValue &value)
{
    return jsonTruncatedInteger(value);
}

std::optional<qint64> flexibleInteger(const QJsonValue &value)
{
    if (value.isDouble())
        return wholeNumber(value);
    if (!value.isString())
        return std::nullopt;
    const QString text = value.toString();
    QStringView digits = text;
    bool negative = false;
    // Only one sign is taken off: "+-5" fails at the "-" in the loop, and a lone "-" leaves no
    // digits and gives none.
    if (digits.startsWith(u'+') || digits.startsWith(u'-')) {
        negative = digits.front() == u'-';
        digits = digits.sliced(1);
    }
    if (digits.isEmpty())
        return std::nullopt;
    // Accumulated on the negative side, which holds one more value than the positive side.
    constexpr qint64 lowest = std::numeric_limits<qint64>::min();
    qint64 result = 0;
    for (QChar c : digits) {
        if (c < u'0' || c > u'9')
            return std::nullopt;
        const int digit = c.unicode() - u'0';
        // Tested before multiplying, because signed overflow is undefined behaviour. The division
        // truncates toward zero: with result at -922337203685477580, digit 8 gives a limit of
        // -922337203685477580 and passes, reaching the lowest value exactly, while digit 9 gives
        // -922337203685477579 and is refused.
        if (result < (lowest + digit) / 10)
            return std::nullopt;
        result = result * 10 - digit;
    }
    if (negative)
        return result;
    // "9223372036854775808" without a minus sign ends here: its magnitude fits only as a negative
    // number, and negating it would overflow.
    if (result == lowest)
        return std::nullopt;
    return -result;
}

void field(JsonWriter &writer, QLatin1StringView key, const QString &value)
{
    writer.key(key);
    writer.value(value);
}

void field(JsonWriter &writer, QLatin1StringView key, const QStringList &value)
{
    writer.key(key);
    // An empty list is still written, as an empty array.
    writer.beginArray();
    for (const QString &element : value)
        writer.value(element);
    writer.endArray();
}

void field(JsonWriter &writer, QLatin1StringView key, bool value)
{
    writer.key(key);
    writer.value(value);
}

void field(JsonWriter &writer, QLatin1StringView key, qint64 value)
{
    writer.key(key);
    writer.value(value);
}

void field(JsonWriter &writer, QLatin1StringView key, const std::optional<QString> &value)
{
    writer.key(key);
    if (value)
        writer.value(*value);
    else
        writer.null();
}

void fieldIfPresent(JsonWriter &writer, QLatin1StringView key, const std::optional<QString> &value)
{
    // Dereferencing picks the plain QString overload; the optional overload would write null for
    // an absent value.
    if (value)
        field(writer, key, *value);
}

} // namespace Wire

} // namespace vesko
