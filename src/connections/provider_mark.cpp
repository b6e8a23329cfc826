#include "connections/provider_mark.h"

#include <QFileInfo>
#include <QRegularExpression>

namespace vesko {

namespace {

using namespace Qt::StringLiterals;

QStringList &folders()
{
    static QStringList list;
    return list;
}

} // namespace

ProviderMarkInfo providerMark(IntegrationProvider provider)
{
    if (provider == IntegrationProvider::microsoft)
        return { u"OutlookCalendar"_s, u"O"_s, QColor(0x0F, 0x6C, 0xBD) };
    return { u"GoogleCalendar"_s, u"G"_s, QColor(0x42, 0x85, 0xF4) };
}

ProviderMarkInfo providerMark(ToolProvider provider)
{
    switch (provider) {
    case ToolProvider::linear:
        return { u"Linear"_s, u"L"_s, QColor(0x5E, 0x6A, 0xD2) };
    case ToolProvider::asana:
        return { u"Asana"_s, u"A"_s, QColor(0xF0, 0x6A, 0x6A) };
    case ToolProvider::jira:
        return { u"Jira"_s, u"J"_s, QColor(0x18, 0x68, 0xDB) };
    case ToolProvider::github:
        return { u"GitHub"_s, u"G"_s, QColor(0x1F, 0x23, 0x28) };
    case ToolProvider::slack:
        return { u"Slack"_s, u"S"_s, QColor(0x4A, 0x15, 0x4B) };
    }
    return {};
}

ProviderMarkInfo providerMark(const ToolConnection &tool)
{
    if (tool.provider)
        return providerMark(*tool.provider);
    const QList<uint> codePoints = tool.providerId.toUcs4();
    QString letter = u"?"_s;
    if (!codePoints.isEmpty()) {
        const char32_t first = codePoints.first();
        letter = QString::fromUcs4(&first, 1).toUpper();
    }
    return { std::nullopt, letter, QColor(0x71, 0x71, 0x7A) };
}

QUrl ProviderMarkAssets::imageUrl(const QString &name) const
{
    return lookUp(name);
}

QUrl ProviderMarkAssets::lookUp(const QString &name)
{
    // Only the plain names of the marks: a name never reaches outside the folders.
    static const QRegularExpression plainName(u"^[A-Za-z0-9]+$"_s);
    if (!plainName.match(name).hasMatch())
        return {};
    for (const QString &extension : { u".png"_s, u".svg"_s }) {
        const QString resource = u":/ai.tarnwick.app/marks/"_s + name + extension;
        if (QFileInfo::exists(resource))
            return QUrl(u"qrc"_s + resource);
        for (const QString &folder : std::as_const(folders())) {
            const QFileInfo file(folder + u'/' + name + extension);
            if (file.isFile())
                return QUrl::fromLocalFile(file.absoluteFilePath());
        }
    }
    return {};
}

void ProviderMarkAssets::setSearchFolders(const QStringList &list)
{
    folders() = list;
}

QStringList ProviderMarkAssets::searchFolders()
{
    return folders();
}

} // namespace vesko
