#include "app/about_info.h"

#include "platform/info_dictionary.h"

namespace vesko {

QString AboutInfo::version()
{
    return InfoDictionary::main().string(QStringLiteral("CFBundleShortVersionString"));
}

QString AboutInfo::copyright()
{
    return InfoDictionary::main().string(QStringLiteral("NSHumanReadableCopyright"));
}

} // namespace vesko
