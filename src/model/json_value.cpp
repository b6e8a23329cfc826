#include "model/json_value.h"

#include <QJsonArray>

namespace vesko {

namespace {

// Integers that the JSON parser kept exact become doubles, recursively; arrays and objects are
// rebuilt only when something inside them changes.
bool normalise(QJsonValue &value)
{
    switch (value.type()) {
    case QJsonValue::Double: {
        const QJsonValue asDouble(value.toDouble());
        if (value.toVariant().typeId() == QMetaType::Double)
            return false;
        value = asDouble;
        return true;
    }
    case QJsonValue::Array: {
        QJsonArray array = value.toArray();
        bool changed = false;
        for (qsizetype i = 0; i < array.size(); ++i) {
            QJsonValue element = array.at(i);
            if (normalise(element)) {
                array.replace(i, element);
                changed = true;
            }
        }
        if (changed)
            value = array;
        return changed;
    }
    case QJsonValue::Object: {
        QJsonObject object = value.toObject();
        bool changed = false;
        for (auto it = object.begin(); it != object.end(); ++it) {
            QJsonValue member = it.value();
            if (normalise(member)) {
                it.value() = member;
                changed = true;
            }
        }
        if (changed)
            value = object;
        return changed;
    }
    default:
        return false;
    }
}

bool sameTree(const QJsonValue &a, const QJsonValue &b)
{
    if (a.type() != b.type())
        return false;
    switch (a.type()) {
    case QJsonValue::Null:
        return true;
    case QJsonValue::Bool:
        return a.toBool() == b.toBool();
    case QJsonValue::Double:
        return a.toDouble() == b.toDouble();
    case QJsonValue::String:
        return a.toString() == b.toString();
    case QJsonValue::Array: {
        const QJsonArray left = a.toArray();
        const QJsonArray right = b.toArray();
        if (left.size() != right.size())
            return false;
        for (qsizetype i = 0; i < left.size(); ++i) {
            if (!sameTree(left.at(i), right.at(i)))
                return false;
        }
        return true;
    }
    case QJsonValue::Object: {
        const QJsonObject left = a.toObject();
        const QJsonObject right = b.toObject();
        if (left.size() != right.size())
            return false;
        for (auto it = left.constBegin(); it != left.constEnd(); ++it) {
            const auto other = right.constFind(it.key());
            if (other == right.constEnd() || !sameTree(it.value(), other.value()))
                return false;
        }
        return true;
    }
    case QJsonValue::Undefined:
        return true;
    }
    return false;
}

} // namespace

JSONValue JSONValue::string(const QString &value)
{
    return JSONValue(QJsonValue(value));
}

JSONValue JSONValue::number(double value)
{
    return JSONValue(QJsonValue(value));
}

JSONValue JSONValue::boolean(bool value)
{
    return JSONValue(QJsonValue(value));
}

JSONValue JSONValue::object(const Object &members)
{
    QJsonObject object;
    for (auto it = members.constBegin(); it != members.constEnd(); ++it)
        object.insert(it.key(), it.value().m_value);
    return JSONValue(QJsonValue(object));
}

JSONValue JSONValue::array(const Array &elements)
{
    QJsonArray array;
    for (const JSONValue &element : elements)
        array.append(element.m_value);
    return JSONValue(QJsonValue(array));
}

std::optional<JSONValue> JSONValue::fromJson(const QJsonValue &value)
{
    if (value.isUndefined())
        return std::nullopt;
    QJsonValue copy = value;
    normalise(copy);
    return JSONValue(copy);
}

JSONValue::Kind JSONValue::kind() const
{
    switch (m_value.type()) {
    case QJsonValue::String:
        return Kind::String;
    case QJsonValue::Double:
        return Kind::Number;
    case QJsonValue::Bool:
        return Kind::Bool;
    case QJsonValue::Object:
        return Kind::Object;
    case QJsonValue::Array:
        return Kind::Array;
    default:
        return Kind::Null;
    }
}

JSONValue::Object JSONValue::toObject() const
{
    Object members;
    const QJsonObject object = m_value.toObject();
    for (auto it = object.constBegin(); it != object.constEnd(); ++it)
        members.insert(it.key(), JSONValue(it.value()));
    return members;
}

JSONValue::Array JSONValue::toArray() const
{
    Array elements;
    const QJsonArray array = m_value.toArray();
    elements.reserve(array.size());
    for (const QJsonValue &element : array)
        elements.append(JSONValue(element));
    return elements;
}

bool operator==(const JSONValue &a, const JSONValue &b)
{
    return sameTree(a.m_value, b.m_value);
}

bool sameJSON(const QJsonValue &a, const QJsonValue &b)
{
    return sameTree(a, b);
}

QString AnyCodingKey::description() const
{
    return QStringLiteral("AnyCodingKey(stringValue: \"%1\", intValue: nil)").arg(stringValue);
}

JSONValue::Object decodeExtra(const QJsonObject &object, const QSet<QString> &excluding)
{
    JSONValue::Object extra;
    for (auto it = object.constBegin(); it != object.constEnd(); ++it) {
        if (excluding.contains(it.key()))
            continue;
        if (auto value = JSONValue::fromJson(it.value()))
            extra.insert(it.key(), *value);
    }
    return extra;
}

void encodeExtra(const JSONValue::Object &extra, QJsonObject &into)
{
    for (auto it = extra.constBegin(); it != extra.constEnd(); ++it)
        into.insert(it.key(), it.value().toJson());
}

} // namespace vesko
