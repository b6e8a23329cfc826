#include "signin/sign_in_support.h"

#include "signin/verification_code.h"

#include <QDesktopServices>
#include <QGuiApplication>
#include <QQmlEngine>
#include <QTextBoundaryFinder>
#include <QWindow>

namespace vesko {

QStringList SignInSupport::graphemes(const QString &text)
{
    QStringList clusters;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    qsizetype start = 0;
    while (finder.toNextBoundary() != -1) {
        const qsizetype end = finder.position();
        if (end > start)
            clusters.append(text.mid(start, end - start));
        start = end;
    }
    return clusters;
}

QString SignInSupport::cleanCode(const QString &typed, int maxLength)
{
    return cleanVerificationCode(typed, maxLength);
}

QWindow *SignInSupport::presentingWindow()
{
    QWindow *found = QGuiApplication::focusWindow();
    if (!found) {
        const QWindowList windows = QGuiApplication::topLevelWindows();
        for (QWindow *window : windows) {
            if (window->isVisible()) {
                found = window;
                break;
            }
        }
    }
    // A parentless object handed to QML would otherwise be QML's to collect: the window.
    if (found)
        QQmlEngine::setObjectOwnership(found, QQmlEngine::CppOwnership);
    return found;
}

QUrl SignInSupport::legalPage(const QString &name)
{
    return QUrl(kWebsite + u'/' + name);
}

bool SignInSupport::openExternally(const QUrl &url)
{
    // Only the web pages of the footer leave the application this way.
    if (url.scheme() != QLatin1String("https") && url.scheme() != QLatin1String("http"))
        return false;
    return QDesktopServices::openUrl(url);
}

} // namespace vesko
