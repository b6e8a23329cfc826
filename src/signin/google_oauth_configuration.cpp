#include "signin/google_oauth_configuration.h"

#include "platform/info_dictionary.h"

#include <QJsonArray>
#include <QJsonObject>

namespace vesko {

namespace {

const QString kPlaceholderMarker = QStringLiteral("CONFIGURE_");

QSet<QString> urlSchemes(const QJsonValue &urlTypes)
{
    QSet<QString> schemes;
    if (!urlTypes.isArray())
        return schemes;
    for (const QJsonValue &type : urlTypes.toArray()) {
        const QJsonValue list = type.toObject().value(QStringLiteral("CFBundleURLSchemes"));
        if (!list.isArray())
            continue;
        // A list with anything but text in it is not a list of schemes at all.
        const QJsonArray array = list.toArray();
        const bool allText = std::all_of(array.begin(), array.end(),
                                         [](const QJsonValue &value) { return value.isString(); });
        if (!allText)
            continue;
        for (const QJsonValue &scheme : array)
            schemes.insert(scheme.toString());
    }
    return schemes;
}

bool isProviderIdentifier(const QString &identifier)
{
    return identifier.endsWith(kGoogleClientIDSuffix) && !identifier.contains(kPlaceholderMarker);
}

} // namespace

GoogleOAuthConfiguration::GoogleOAuthConfiguration(const InfoDictionary &info)
    : clientID(info.string(QStringLiteral("GIDClientID")))
    , serverClientID(info.string(QStringLiteral("GIDServerClientID")))
    , reversedClientID(info.string(QStringLiteral("VeskoGoogleReversedClientID")))
    , registeredURLSchemes(urlSchemes(info.value(QStringLiteral("CFBundleURLTypes"))))
    , clientSecret(info.string(QStringLiteral("VeskoGoogleClientSecret")))
{
}

bool GoogleOAuthConfiguration::isConfigured() const
{
    return isProviderIdentifier(clientID) && isProviderIdentifier(serverClientID)
        && clientID != serverClientID && !reversedClientID.isEmpty()
        && registeredURLSchemes.contains(reversedClientID);
}

} // namespace vesko
