#include "model/json_writer.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QLocale>

#include <cmath>

namespace vesko {

void JsonWriter::open(char bracket)
{
    separate();
    m_out.append(bracket);
    m_hasElement.push_back(false);
}

void JsonWriter::close(char bracket)
{
    m_out.append(bracket);
    m_hasElement.pop_back();
}

void JsonWriter::separate()
{
    if (m_afterKey) {
        m_afterKey = false;
        return;
    }
    if (m_hasElement.empty())
        return;
    if (m_hasElement.back())
        m_out.append(',');
    m_hasElement.back() = true;
}

void JsonWriter::key(QLatin1StringView name)
{
    separate();
    m_out.append('"').append(name.data(), name.size()).append("\":", 2);
    m_afterKey = true;
}

void JsonWriter::key(const QString &name)
{
    separate();
    string(name);
    m_out.append(':');
    m_afterKey = true;
}

void JsonWriter::value(const QString &text)
{
    separate();
    string(text);
}

void JsonWriter::value(double number)
{
    separate();
    // As Qt writes numbers: the shortest text that reads back as the same double; JSON has no
    // infinity or NaN, so those become null as they do there.
    if (std::isfinite(number))
        m_out.append(QByteArray::number(number, 'g', QLocale::FloatingPointShortest));
    else
        m_out.append("null", 4);
}

void JsonWriter::value(qint64 number)
{
    separate();
    m_out.append(QByteArray::number(number));
}

void JsonWriter::value(bool flag)
{
    separate();
    if (flag)
        m_out.append("true", 4);
    else
        m_out.append("false", 5);
}

void JsonWriter::null()
{
    separate();
    m_out.append("null", 4);
}

void JsonWriter::value(const QJsonValue &any)
{
    switch (any.type()) {
    case QJsonValue::Bool:
        value(any.toBool());
        break;
    case QJsonValue::Double:
        if (any.toVariant().typeId() == QMetaType::LongLong)
            value(any.toInteger());
        else
            value(any.toDouble());
        break;
    case QJsonValue::String:
        value(any.toString());
        break;
    case QJsonValue::Array: {
        beginArray();
        for (const QJsonValue &element : any.toArray())
            value(element);
        endArray();
        break;
    }
    case QJsonValue::Object: {
        beginObject();
        const QJsonObject object = any.toObject();
        for (auto it = object.constBegin(); it != object.constEnd(); ++it) {
            key(it.key());
            value(it.value());
        }
        endObject();
        break;
    }
    default:
        null();
        break;
    }
}

void JsonWriter::string(QStringView text)
{
    static const char hex[] = "0123456789abcdef";
    m_out.append('"');
    const char16_t *at = text.utf16();
    const char16_t *end = at + text.size();
    while (at < end) {
        // Plain ASCII runs go in as they are.
        const char16_t *run = at;
        while (at < end && *at < 0x80 && *at >= 0x20 && *at != u'"' && *at != u'\\')
            ++at;
        if (at > run) {
            const qsizetype start = m_out.size();
            m_out.resize(start + (at - run));
            char *out = m_out.data() + start;
            for (const char16_t *c = run; c < at; ++c)
                *out++ = char(*c);
        }
        if (at == end)
            break;
        const char16_t c = *at;
        if (c < 0x80) {
            switch (c) {
            case u'"':
                m_out.append("\\\"", 2);
                break;
            case u'\\':
                m_out.append("\\\\", 2);
                break;
            case u'\b':
                m_out.append("\\b", 2);
                break;
            case u'\f':
                m_out.append("\\f", 2);
                break;
            case u'\n':
                m_out.append("\\n", 2);
                break;
            case u'\r':
                m_out.append("\\r", 2);
                break;
            case u'\t':
                m_out.append("\\t", 2);
                break;
            default:
                m_out.append("\\u00", 4).append(hex[c >> 4]).append(hex[c & 0xf]);
                break;
            }
            ++at;
            continue;
        }
        // Everything else up to the next ASCII character, as UTF-8; a lone surrogate is kept as
        // an escape, as Qt's own writer keeps it.
        const char16_t *wide = at;
        while (at < end && *at >= 0x80) {
            if (!QChar::isSurrogate(*at)) {
                ++at;
                continue;
            }
            if (QChar::isHighSurrogate(*at) && at + 1 < end && QChar::isLowSurrogate(at[1])) {
                at += 2;
                continue;
            }
            m_out.append(QStringView(wide, at).toUtf8());
            const char16_t lone = *at;
            m_out.append("\\u", 2)
                .append(hex[lone >> 12])
                .append(hex[(lone >> 8) & 0xf])
                .append(hex[(lone >> 4) & 0xf])
                .append(hex[lone & 0xf]);
            wide = ++at;
        }
        m_out.append(QStringView(wide, at).toUtf8());
    }
    m_out.append('"');
}

} // namespace vesko
