#include "connections/web_auth_sheet.h"

#include "platform/logging.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QQmlEngine>

#include <coroutine>

namespace vesko {

VESKO_LOGGING_CATEGORY(lcWebAuth, "Connections");

const char *WebAuthError::what() const noexcept
{
    return code == Code::cannotOpen ? "the sign-in page could not be opened"
                                    : "the sign-in ended without an answer";
}

struct WebAuthSheet::Pending
{
    QString callbackScheme;
    bool done = false;
    std::optional<QUrl> result;
    std::coroutine_handle<> waiter;
};

class WebAuthSheet::Awaiter
{
public:
    explicit Awaiter(std::shared_ptr<Pending> pending)
        : m_pending(std::move(pending))
    {
    }
    bool await_ready() const noexcept { return m_pending->done; }
    void await_suspend(std::coroutine_handle<> handle) { m_pending->waiter = handle; }
    std::optional<QUrl> await_resume() const { return m_pending->result; }

private:
    std::shared_ptr<Pending> m_pending;
};

WebAuthSheet::WebAuthSheet(QObject *parent)
    : QObject(parent)
{
}

WebAuthSheet *WebAuthSheet::shared()
{
    // Parented to the application, so it goes with it.
    static QPointer<WebAuthSheet> sheet;
    if (!sheet)
        sheet = new WebAuthSheet(QCoreApplication::instance());
    return sheet;
}

WebAuthSheet *WebAuthSheet::create(QQmlEngine *, QJSEngine *)
{
    WebAuthSheet *sheet = shared();
    QQmlEngine::setObjectOwnership(sheet, QQmlEngine::CppOwnership);
    return sheet;
}

QCoro::Task<std::optional<QUrl>> WebAuthSheet::run(QUrl url, QString callbackScheme,
                                                   CancellationToken token)
{
    WebAuthSheet *sheet = shared();
    if (sheet->m_pending)
        sheet->finish(sheet->m_pending, std::nullopt);
    if (token.isCancelled())
        co_return std::nullopt;

    auto pending = std::make_shared<Pending>();
    pending->callbackScheme = callbackScheme;
    sheet->m_pending = pending;
    Q_EMIT sheet->waitingChanged();
    if (!QDesktopServices::openUrl(url)) {
        qCWarning(lcWebAuth) << "the browser did not open the sign-in page";
        sheet->m_pending.reset();
        Q_EMIT sheet->waitingChanged();
        throw WebAuthError(WebAuthError::Code::cannotOpen);
    }

    QPointer<WebAuthSheet> guard(sheet);
    const CancelRegistration registration(token, [guard, pending] {
        if (guard)
            guard->finish(pending, std::nullopt);
    });
    Awaiter awaiter(pending);
    co_return co_await awaiter;
}

bool WebAuthSheet::offerCallback(const QString &argument)
{
    if (!m_pending || argument.size() > maximumCallbackLength)
        return false;
    const QUrl url(argument, QUrl::StrictMode);
    if (!url.isValid() || url.scheme().compare(m_pending->callbackScheme, Qt::CaseInsensitive) != 0)
        return false;
    qCInfo(lcWebAuth) << "the sign-in called back";
    finish(m_pending, url);
    return true;
}

bool WebAuthSheet::offerLaunchArguments(const QStringList &arguments)
{
    WebAuthSheet *sheet = shared();
    for (const QString &argument : arguments)
        if (sheet->offerCallback(argument))
            return true;
    return false;
}

void WebAuthSheet::cancel()
{
    if (m_pending)
        finish(m_pending, std::nullopt);
}

void WebAuthSheet::finish(std::shared_ptr<Pending> pending, std::optional<QUrl> result)
{
    if (pending->done)
        return;
    pending->done = true;
    pending->result = std::move(result);
    if (m_pending == pending) {
        m_pending.reset();
        Q_EMIT waitingChanged();
    }
    if (!pending->waiter)
        return;
    QMetaObject::invokeMethod(
        this, [pending] { std::exchange(pending->waiter, nullptr).resume(); },
        Qt::QueuedConnection);
}

} // namespace vesko
