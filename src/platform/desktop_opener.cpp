#include "platform/desktop_opener.h"

#include "platform/clock.h"
#include "platform/logging.h"

#include <QCoreApplication>
#include <QProcess>

#include <coroutine>
#include <memory>

namespace vesko::DesktopOpener {

namespace {

VESKO_LOGGING_CATEGORY(lcOpener, "Opener")

// Resumes its coroutine once: when the process ends or fails to start, when the patience runs
// out, or when the token is cancelled, whichever comes first.
class ProcessWait
{
public:
    ProcessWait(QProcess *process, Clock &clock, std::chrono::milliseconds patience,
                CancellationToken token)
        : m_process(process)
        , m_clock(clock)
        , m_patience(patience)
        , m_token(std::move(token))
    {
    }

    bool await_ready() const
    {
        return m_process->state() == QProcess::NotRunning || m_token.isCancelled();
    }

    void await_suspend(std::coroutine_handle<> handle)
    {
        auto resumed = std::make_shared<bool>(false);
        auto once = [resumed, handle] {
            if (std::exchange(*resumed, true))
                return;
            handle.resume();
        };
        m_context = std::make_unique<QObject>();
        QObject::connect(m_process, &QProcess::finished, m_context.get(), once);
        QObject::connect(m_process, &QProcess::errorOccurred, m_context.get(),
                         [once](QProcess::ProcessError error) {
                             if (error == QProcess::FailedToStart)
                                 once();
                         });
        m_timer = m_clock.createTimer();
        m_timer->setSingleShot(true);
        QObject::connect(m_timer.get(), &Timer::timeout, m_context.get(), once);
        m_registration = std::make_unique<CancelRegistration>(m_token, once);
        m_timer->start(m_patience);
    }

    void await_resume()
    {
        m_registration.reset();
        if (m_timer) {
            m_timer->stop();
            m_timer.release()->deleteLater();
        }
        if (m_context)
            m_context.release()->deleteLater();
    }

private:
    QProcess *m_process;
    Clock &m_clock;
    std::chrono::milliseconds m_patience;
    CancellationToken m_token;
    std::unique_ptr<QObject> m_context;
    std::unique_ptr<Timer> m_timer;
    std::unique_ptr<CancelRegistration> m_registration;
};

} // namespace

QCoro::Task<bool> open(QUrl url, Clock &clock, std::chrono::milliseconds patience,
                       CancellationToken token)
{
    if (!url.isValid() || token.isCancelled())
        co_return false;
    // Owned by the application, not by this frame: a handler still running when the wait ends
    // must not be killed with it. It deletes itself once it has finished.
    auto *process = new QProcess(QCoreApplication::instance());
    process->setProgram(QStringLiteral("xdg-open"));
    process->setArguments(
        { url.isLocalFile() ? url.toLocalFile() : QString::fromUtf8(url.toEncoded()) });
    process->setStandardInputFile(QProcess::nullDevice());
    process->setStandardOutputFile(QProcess::nullDevice());
    process->setStandardErrorFile(QProcess::nullDevice());
    QObject::connect(process, &QProcess::finished, process, &QObject::deleteLater);
    QObject::connect(process, &QProcess::errorOccurred, process,
                     [process](QProcess::ProcessError error) {
                         if (error == QProcess::FailedToStart)
                             process->deleteLater();
                     });
    process->start();

    co_await ProcessWait(process, clock, patience, token);

    if (token.isCancelled())
        co_return false;
    if (process->error() == QProcess::FailedToStart) {
        qCWarning(lcOpener) << "xdg-open could not be started";
        co_return false;
    }
    if (process->state() != QProcess::NotRunning)
        co_return true;
    const bool opened = process->exitStatus() == QProcess::NormalExit && process->exitCode() == 0;
    if (!opened)
        qCInfo(lcOpener) << "xdg-open failed with status" << process->exitCode();
    co_return opened;
}

} // namespace vesko::DesktopOpener
