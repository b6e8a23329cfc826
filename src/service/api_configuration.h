#pragma once

#include <QUrl>

namespace vesko {

class InfoDictionary;

// Where the service lives: scheme, host and optional port, no path.
struct APIConfiguration
{
    QUrl baseURL;

    // Built from "VeskoAPIScheme", "VeskoAPIHost" and "VeskoAPIPort" of the compiled-in Info.json.
    // The application cannot run without a service address: an unusable one stops it.
    static APIConfiguration defaultConfiguration();
    // The same rules over any dictionary; an invalid URL when none can be formed.
    static APIConfiguration fromInfo(const InfoDictionary &info);

    bool operator==(const APIConfiguration &other) const { return baseURL == other.baseURL; }
};

// The service's own web host, used when the build names none.
inline constexpr const char *kServiceWebHost = "api.vesko.ai";

} // namespace vesko
