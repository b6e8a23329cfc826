#include "service/api_configuration.h"

#include "platform/info_dictionary.h"

namespace vesko {

APIConfiguration APIConfiguration::fromInfo(const InfoDictionary &info)
{
    QString scheme = info.string(QStringLiteral("VeskoAPIScheme"));
    if (scheme.isEmpty())
        scheme = QStringLiteral("https");
    QString host = info.string(QStringLiteral("VeskoAPIHost"));
    if (host.isEmpty())
        host = QString::fromLatin1(kServiceWebHost);

    QUrl url;
    url.setScheme(scheme);
    url.setHost(host);
    // Only a string holding a decimal integer names a port; a number in the dictionary does not.
    bool isNumber = false;
    const QString portText = info.string(QStringLiteral("VeskoAPIPort"));
    const int port = portText.toInt(&isNumber, 10);
    if (isNumber && port >= 0 && port <= 65535)
        url.setPort(port);
    if (!url.isValid() || url.host().isEmpty())
        return APIConfiguration { QUrl() };
    return APIConfiguration { url };
}

APIConfiguration APIConfiguration::defaultConfiguration()
{
    const APIConfiguration configuration = fromInfo(InfoDictionary::main());
    if (!configuration.baseURL.isValid())
        qFatal("The service address in Info.json (VeskoAPIScheme, VeskoAPIHost, VeskoAPIPort) "
               "does not form a URL; Vesko cannot run without it.");
    return configuration;
}

} // namespace vesko
