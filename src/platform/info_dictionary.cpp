#include "platform/info_dictionary.h"

#include "platform/logging.h"

#include <QFile>
#include <QJsonDocument>

VESKO_LOGGING_CATEGORY(lcInfo, "Info")

namespace vesko {

const InfoDictionary &InfoDictionary::main()
{
    static const InfoDictionary info = [] {
        QFile file(QStringLiteral(":/vesko/Info.json"));
        if (!file.open(QIODevice::ReadOnly)) {
            qCWarning(lcInfo) << "Info.json is missing from the resources";
            return InfoDictionary();
        }
        return fromJson(file.readAll());
    }();
    return info;
}

InfoDictionary InfoDictionary::fromJson(const QByteArray &json)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(json, &error);
    if (!document.isObject()) {
        qCWarning(lcInfo) << "Info.json is not a JSON object:" << error.errorString();
        return InfoDictionary();
    }
    return InfoDictionary(document.object());
}

QString InfoDictionary::string(const QString &key) const
{
    const QJsonValue value = m_values.value(key);
    return value.isString() ? value.toString() : QString();
}

QString InfoDictionary::websiteHost() const
{
    const QString host = string(QStringLiteral("VeskoWebsiteHost")).trimmed();
    return host.isEmpty() ? QStringLiteral("vesko.ai") : host;
}

} // namespace vesko
