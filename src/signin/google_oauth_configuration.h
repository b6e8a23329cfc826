#pragma once

#include <QSet>
#include <QString>

namespace vesko {

class InfoDictionary;

// The Google client identifiers of this build, as the information property list holds them.
struct GoogleOAuthConfiguration
{
    QString clientID;
    QString serverClientID;
    QString reversedClientID;
    QSet<QString> registeredURLSchemes;
    // Only desktop clients that the provider issues with a secret need this; empty otherwise.
    // It is a build setting like the identifiers and is never logged.
    QString clientSecret;

    GoogleOAuthConfiguration() = default;
    explicit GoogleOAuthConfiguration(const InfoDictionary &info);

    // Whether Google sign-in can be offered: real (not placeholder) identifiers of the provider,
    // distinct for the application and the service, and the reversed identifier registered as
    // one of the application's URL schemes.
    bool isConfigured() const;

    bool operator==(const GoogleOAuthConfiguration &) const = default;
};

// The domain that ends every OAuth client identifier the provider hands out.
inline constexpr QStringView kGoogleClientIDSuffix = u".apps.googleusercontent.com";

} // namespace vesko
