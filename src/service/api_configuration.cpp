#include "service/api_configuration.h"

#include "platform/info_dictionary.h"

namespace vesko {

APIConfiguration APIConfiguration::fromInfo(const InfoDictionary &info)
{
    // A scheme or host that no URL can carry counts as none given.
    QString scheme = info.string(QStringLiteral("VeskoAPIScheme"));
    QUrl url;
    url.setScheme(scheme);
    if (scheme.isEmpty() || !url.isValid())
        scheme = QStringLiteral("https");
    url = QUrl();
    url.setScheme(scheme);
    url.setHost(info.string(QStringLiteral("VeskoAPIHost")));
    if (!url.isValid() || url.host().isEmpty())
        url.setHost(QString::fromLatin1(kServiceWebHost));
    // Only a string holding a decimal integer names a port; a number in the dictionary does not.
    bool isNumber = false;
    const QString portText = info.string(QStringLiteral("VeskoAPIPort"));
    const int port = portText.toInt(&isNumber, 10);
    if (isNumber && portText == portText.trimmed() && port >= 0 && port <= 65535)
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
