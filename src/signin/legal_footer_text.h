#pragma once

#include <QColor>
#include <QList>
#include <QObject>
#include <QString>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

namespace vesko {

struct LegalLink
{
    QString phrase;
    QUrl url;
};

// The consent sentence as the HTML of a rich text item: the sentence escaped, and for each link
// in order the first occurrence of its phrase (exact characters) underlined and, when its address
// is a valid URL, made a link tinted `linkColor`. A phrase that is not found is skipped. Nothing
// from outside the application goes into it.
QString legalFooterHtml(const QString &sentence, const QList<LegalLink> &links,
                        const QColor &linkColor);

// The legal footer of the sign-in screen: its sentence with the privacy policy and terms of
// service linked to the public website, and the opening of a clicked link in the browser.
class LegalFooterText : public QObject
{
    Q_OBJECT
    QML_ELEMENT

    Q_PROPERTY(QColor linkColor READ linkColor WRITE setLinkColor NOTIFY htmlChanged)
    Q_PROPERTY(QString html READ html NOTIFY htmlChanged)
    // The sentence without markup, for screen readers.
    Q_PROPERTY(QString plainText READ sentence CONSTANT)

public:
    explicit LegalFooterText(QObject *parent = nullptr);

    static QString sentence();
    static QList<LegalLink> links();

    QColor linkColor() const { return m_linkColor; }
    void setLinkColor(const QColor &color);
    QString html() const;

    // Opens a link of the footer in the default browser; any other address is refused.
    Q_INVOKABLE bool open(const QString &link) const;

Q_SIGNALS:
    void htmlChanged();

private:
    QColor m_linkColor;
};

} // namespace vesko
