#pragma once

#include "model/integration_records.h"

#include <QColor>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

#include <optional>

// The small square that identifies a provider: its logo on a white tile when the application
// has an image of that name, else its letter on a tile of its brand colour. No logo ships with
// the application; a packager or a test puts images in one of the search folders.
namespace vesko {

struct ProviderMarkInfo
{
    std::optional<QString> iconAsset; // the image's name, without extension
    QString letter;
    QColor badge;

    friend bool operator==(const ProviderMarkInfo &, const ProviderMarkInfo &) = default;
};

ProviderMarkInfo providerMark(IntegrationProvider provider);
ProviderMarkInfo providerMark(ToolProvider provider);
// A connection of a provider this version does not know gets the first character of its
// provider string, upper-cased, on a grey tile ("?" when the string is empty).
ProviderMarkInfo providerMark(const ToolConnection &tool);

// Finds the image of a mark by name, each time it is asked, so that an image added or removed
// while the application runs shows at the next draw. Looks in the application's resources
// (":/ai.tarnwick.app/marks/") and then in the folders set for this run; PNG, then SVG.
class ProviderMarkAssets : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    using QObject::QObject;

    // The image's address, or an empty one when there is none (the letter form then).
    Q_INVOKABLE QUrl imageUrl(const QString &name) const;
    static QUrl lookUp(const QString &name);

    static void setSearchFolders(const QStringList &folders);
    static QStringList searchFolders();
};

} // namespace vesko
