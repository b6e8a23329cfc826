#include "platform/appcast.h"

#include "platform/logging.h"
#include "platform/update_version.h"

#include <QXmlStreamReader>

VESKO_LOGGING_CATEGORY(lcAppcast, "Update")

namespace vesko::Appcast {

namespace {

constexpr qsizetype signatureBytes = 64;

bool isOurs(const QXmlStreamReader &reader, QLatin1String name)
{
    return reader.namespaceUri() == QLatin1String(namespaceUri) && reader.name() == name;
}

struct ItemFields
{
    AppcastItem item;
    QString lengthText;
    QString signatureText;
    bool hasEnclosure = false;
};

std::optional<AppcastItem> validated(ItemFields fields)
{
    AppcastItem &item = fields.item;
    item.version = item.version.trimmed();
    item.displayVersion = item.displayVersion.trimmed();
    if (item.displayVersion.isEmpty())
        item.displayVersion = item.version;
    if (!compareVersions(item.version, item.version)) {
        qCInfo(lcAppcast) << "feed item without a usable version left out";
        return std::nullopt;
    }
    if (!fields.hasEnclosure || !item.archiveUrl.isValid()
        || item.archiveUrl.scheme() != QLatin1String("https") || item.archiveUrl.host().isEmpty()) {
        qCInfo(lcAppcast) << "feed item" << item.version << "without an https archive left out";
        return std::nullopt;
    }
    bool lengthOk = false;
    item.length = fields.lengthText.trimmed().toLongLong(&lengthOk);
    if (!lengthOk || item.length <= 0) {
        qCInfo(lcAppcast) << "feed item" << item.version << "without a length left out";
        return std::nullopt;
    }
    const auto decoded = QByteArray::fromBase64Encoding(fields.signatureText.trimmed().toLatin1(),
                                                        QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded || decoded.decoded.size() != signatureBytes) {
        qCInfo(lcAppcast) << "feed item" << item.version << "without a valid signature left out";
        return std::nullopt;
    }
    item.signature = decoded.decoded;
    return item;
}

ItemFields readItem(QXmlStreamReader &reader)
{
    ItemFields fields;
    while (reader.readNextStartElement()) {
        if (isOurs(reader, QLatin1String("version"))) {
            fields.item.version = reader.readElementText(QXmlStreamReader::IncludeChildElements);
        } else if (isOurs(reader, QLatin1String("displayVersion"))) {
            fields.item.displayVersion
                = reader.readElementText(QXmlStreamReader::IncludeChildElements);
        } else if (isOurs(reader, QLatin1String("notes"))) {
            fields.item.notes
                = reader.readElementText(QXmlStreamReader::IncludeChildElements).trimmed();
        } else if (reader.namespaceUri().isEmpty() && reader.name() == QLatin1String("enclosure")) {
            const QXmlStreamAttributes attributes = reader.attributes();
            fields.hasEnclosure = true;
            fields.item.archiveUrl = QUrl(
                attributes.value(QLatin1String("url")).toString().trimmed(), QUrl::StrictMode);
            fields.lengthText = attributes.value(QLatin1String("length")).toString();
            fields.signatureText
                = attributes.value(QLatin1String(namespaceUri), QLatin1String("signature"))
                      .toString();
            reader.skipCurrentElement();
        } else {
            reader.skipCurrentElement();
        }
    }
    return fields;
}

} // namespace

Parsed parse(const QByteArray &document)
{
    Parsed parsed;
    QXmlStreamReader reader(document);
    if (!reader.readNextStartElement() || reader.name() != QLatin1String("rss")) {
        parsed.error = QStringLiteral("The update feed is not a feed.");
        return parsed;
    }
    while (reader.readNextStartElement()) {
        if (reader.name() != QLatin1String("channel")) {
            reader.skipCurrentElement();
            continue;
        }
        while (reader.readNextStartElement()) {
            if (reader.name() == QLatin1String("item") && reader.namespaceUri().isEmpty()) {
                if (auto item = validated(readItem(reader)))
                    parsed.items.append(std::move(*item));
            } else {
                reader.skipCurrentElement();
            }
        }
    }
    if (reader.hasError()) {
        qCWarning(lcAppcast) << "update feed unreadable:" << reader.errorString();
        parsed.items.clear();
        parsed.error = QStringLiteral("The update feed could not be read.");
    }
    return parsed;
}

std::optional<AppcastItem> newestNewerThan(const QList<AppcastItem> &items,
                                           const QString &currentVersion)
{
    std::optional<AppcastItem> best;
    for (const AppcastItem &item : items) {
        if (compareVersions(item.version, currentVersion) != 1)
            continue;
        if (!best || compareVersions(item.version, best->version) == 1)
            best = item;
    }
    return best;
}

} // namespace vesko::Appcast
