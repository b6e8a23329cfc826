#pragma once

#include <QHash>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QSet>
#include <QString>

#include <optional>

namespace vesko {

// Any JSON value as a tree. Records carry what they do not model in it and write it back
// unchanged; request bodies use it where the JSON type is only known at run time.
//
// Every number is a 64-bit floating-point value (integers beyond 2^53 lose precision, as they
// would on the service's side), and object keys have no order.
class JSONValue
{
public:
    enum class Kind { String, Number, Bool, Object, Array, Null };
    using Object = QHash<QString, JSONValue>;
    using Array = QList<JSONValue>;

    JSONValue() = default; // null
    static JSONValue string(const QString &value);
    static JSONValue number(double value);
    static JSONValue boolean(bool value);
    static JSONValue object(const Object &members);
    static JSONValue array(const Array &elements);
    static JSONValue null() { return {}; }

    // Fails only for an undefined value (a member that is not there).
    static std::optional<JSONValue> fromJson(const QJsonValue &value);
    QJsonValue toJson() const { return m_value; }

    Kind kind() const;
    bool isNull() const { return m_value.isNull(); }
    QString toString() const { return m_value.toString(); }
    double toNumber() const { return m_value.toDouble(); }
    bool toBool() const { return m_value.toBool(); }
    Object toObject() const;
    Array toArray() const;

    friend bool operator==(const JSONValue &a, const JSONValue &b);

private:
    explicit JSONValue(QJsonValue normalised)
        : m_value(std::move(normalised))
    {
    }

    // Kept with every number as a double, so that what is written is what the tree holds.
    QJsonValue m_value { QJsonValue::Null };
};

// An object key of any name. It has no integer form.
struct AnyCodingKey
{
    QString stringValue;

    static AnyCodingKey fromString(const QString &name) { return { name }; }
    static std::optional<AnyCodingKey> fromInt(int) { return std::nullopt; }
    std::optional<int> intValue() const { return std::nullopt; }
    QString description() const;

    friend bool operator==(const AnyCodingKey &, const AnyCodingKey &) = default;
};

inline size_t qHash(const AnyCodingKey &key, size_t seed = 0)
{
    return qHash(key.stringValue, seed);
}

// Equality of JSON values as values: numbers compare as doubles, objects by their members.
bool sameJSON(const QJsonValue &a, const QJsonValue &b);

// Every member of `object` whose key is not in `excluding`, as JSONValues. Never fails.
JSONValue::Object decodeExtra(const QJsonObject &object, const QSet<QString> &excluding);

// Writes every entry under its own key, replacing a member of the same name.
void encodeExtra(const JSONValue::Object &extra, QJsonObject &into);

} // namespace vesko
