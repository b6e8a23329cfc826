#pragma once

#include <QObject>
#include <QStringList>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

#include <QWindow>

namespace vesko {

// The few things the sign-in views need that QML does not offer: user-perceived characters,
// the code clean-up the store also applies, the window a Google sign-in starts from, and the
// addresses of the legal pages.
class SignInSupport : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    using QObject::QObject;

    // The public website that hosts the legal pages; not the service's API host.
    static inline const QString kWebsite = QStringLiteral("https://vesko.ai");

    // The text split into grapheme clusters, so one box shows one visible character.
    Q_INVOKABLE static QStringList graphemes(const QString &text);
    Q_INVOKABLE static QString cleanCode(const QString &typed, int maxLength);
    // The window with keyboard focus, else the first visible window, else none.
    Q_INVOKABLE static QWindow *presentingWindow();
    // "privacy" → https://vesko.ai/privacy
    Q_INVOKABLE static QUrl legalPage(const QString &name);
    // Hands a link of the legal footer to the default browser.
    Q_INVOKABLE static bool openExternally(const QUrl &url);
};

} // namespace vesko
