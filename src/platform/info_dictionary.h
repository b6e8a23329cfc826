#pragma once

#include <QJsonObject>
#include <QString>

namespace vesko {

// The application's information property list: the Info.json generated at build time from the
// CMake cache (service address, Google client identifiers, update feed) and compiled in.
class InfoDictionary
{
public:
    // The compiled-in dictionary; empty when the resource is missing or unreadable.
    static const InfoDictionary &main();
    static InfoDictionary fromJson(const QByteArray &json);

    InfoDictionary() = default;
    explicit InfoDictionary(QJsonObject values)
        : m_values(std::move(values))
    {
    }

    const QJsonObject &values() const { return m_values; }
    QJsonValue value(const QString &key) const { return m_values.value(key); }
    // The text under `key`; a missing key or a value of another type gives the empty text.
    QString string(const QString &key) const;
    // The domain of the product's website (its links and the legal pages); the public one when
    // the build names none.
    QString websiteHost() const;

private:
    QJsonObject m_values;
};

} // namespace vesko
