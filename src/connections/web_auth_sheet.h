#pragma once

#include "platform/cancellation.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

#include <exception>
#include <memory>
#include <optional>

class QQmlEngine;
class QJSEngine;

namespace vesko {

// Why a sign-in could not be shown or did not end properly.
class WebAuthError : public std::exception
{
public:
    enum class Code {
        cannotOpen, // the browser could not be started
        unknown,
    };
    explicit WebAuthError(Code code)
        : code(code)
    {
    }
    Code code;
    const char *what() const noexcept override;
};

// A provider's sign-in page in the user's browser, and the wait for the address with which the
// page calls the application back. The browser hands that address to a new launch of the
// application (the desktop entry handles the callback scheme), which forwards it to this
// process; the single-instance listener passes it to offerCallback(). Meanwhile the window shows
// a waiting sheet whose Cancel ends the wait.
//
// One wait at a time, for the whole application: a newer run() ends the older wait with
// nothing. A callback is taken only while a run waits, only with the scheme that run asked for,
// and only once; everything else is dropped. Callback addresses carry the sign-in's result and
// are never logged.
class WebAuthSheet : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

    // True while a sign-in waits for its callback: the window shows the waiting sheet.
    Q_PROPERTY(bool waiting READ waiting NOTIFY waitingChanged)

public:
    // The one sheet of the application, made on first use; it lives as long as the application.
    static WebAuthSheet *shared();
    static WebAuthSheet *create(QQmlEngine *, QJSEngine *);

    // Opens `url` in the browser and waits. Returns the callback address, or nothing when the
    // user cancelled, a newer run began, or `token` was cancelled (its owner went away). Throws
    // WebAuthError::cannotOpen when the browser does not start.
    static QCoro::Task<std::optional<QUrl>> run(QUrl url, QString callbackScheme,
                                                CancellationToken token = {});

    bool waiting() const { return m_pending != nullptr; }

    // A callback carries a short result or error code; anything longer is not one of ours.
    static constexpr qsizetype maximumCallbackLength = 8 * 1024;

    // A launch argument that may be the callback of the waiting sign-in. Returns true when it
    // was taken.
    bool offerCallback(const QString &argument);
    // The arguments of a later launch, handed over by the single-instance listener: the first
    // that is the waiting sign-in's callback is taken, everything else is dropped.
    static bool offerLaunchArguments(const QStringList &arguments);

    // The user gave up: the waiting run returns nothing.
    Q_INVOKABLE void cancel();

Q_SIGNALS:
    void waitingChanged();

private:
    struct Pending;
    class Awaiter;

    explicit WebAuthSheet(QObject *parent = nullptr);

    // Ends a wait with a result (or nothing), once; the waiting coroutine resumes from the event
    // loop, never inside the caller (who may be a destructor or a socket's signal).
    void finish(std::shared_ptr<Pending> pending, std::optional<QUrl> result);

    std::shared_ptr<Pending> m_pending;
};

} // namespace vesko
