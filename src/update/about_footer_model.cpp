#include "update/about_footer_model.h"

#include "platform/info_dictionary.h"

#include <QDesktopServices>
#include <QUrl>

namespace vesko {

AboutFooterModel::AboutFooterModel(QObject *parent)
    : QObject(parent)
    , m_websiteName(websiteName(InfoDictionary::main()))
    , m_copyright(copyrightLine(InfoDictionary::main()))
{
}

QString AboutFooterModel::websiteName(const InfoDictionary &bundle)
{
    return bundle.websiteHost();
}

QString AboutFooterModel::builtInCopyright()
{
    return QStringLiteral("© 2026 Tarnwick");
}

QString AboutFooterModel::copyrightLine(const InfoDictionary &bundle)
{
    const QJsonValue value = bundle.value(QStringLiteral("NSHumanReadableCopyright"));
    return value.isString() ? value.toString() : builtInCopyright();
}

QString AboutFooterModel::developmentBuildDescription() const
{
    return QStringLiteral("This is a development build. Vesko downloaded from %1 keeps itself up "
                          "to date.")
        .arg(m_websiteName);
}

bool AboutFooterModel::openLink(const QString &url)
{
    const QUrl address(url, QUrl::StrictMode);
    if (!address.isValid() || address.scheme() != QLatin1String("https")
        || address.host().isEmpty())
        return false;
    return QDesktopServices::openUrl(address);
}

} // namespace vesko
