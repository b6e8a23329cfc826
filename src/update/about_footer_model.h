#pragma once

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace vesko {

class InfoDictionary;

// What the About page says of the product beyond the updater: the website's links (https only)
// and the copyright line, from the build's Info.json.
class AboutFooterModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT

    Q_PROPERTY(QString websiteName READ websiteName CONSTANT)
    Q_PROPERTY(QString websiteUrl READ websiteUrl CONSTANT)
    Q_PROPERTY(QString privacyUrl READ privacyUrl CONSTANT)
    Q_PROPERTY(QString termsUrl READ termsUrl CONSTANT)
    Q_PROPERTY(QString copyright READ copyright CONSTANT)
    // The "Automatic updates" row of a development build.
    Q_PROPERTY(QString developmentBuildDescription READ developmentBuildDescription CONSTANT)

public:
    explicit AboutFooterModel(QObject *parent = nullptr);

    static QString websiteName(const InfoDictionary &bundle);
    // The bundle's copyright when it is text (even empty); the built-in line otherwise.
    static QString copyrightLine(const InfoDictionary &bundle);
    static QString builtInCopyright();

    QString websiteName() const { return m_websiteName; }
    QString websiteUrl() const { return QStringLiteral("https://") + m_websiteName; }
    QString privacyUrl() const { return websiteUrl() + QStringLiteral("/privacy"); }
    QString termsUrl() const { return websiteUrl() + QStringLiteral("/terms"); }
    QString copyright() const { return m_copyright; }
    QString developmentBuildDescription() const;

    // Opens an https address in the default browser; anything else opens nothing.
    Q_INVOKABLE static bool openLink(const QString &url);

private:
    QString m_websiteName;
    QString m_copyright;
};

} // namespace vesko
