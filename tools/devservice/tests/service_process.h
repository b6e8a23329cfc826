/*
 * Runs the service for a test and reads its stdout line by line. start has to succeed first: it
 * takes the announcement line and keeps the address that url and port build on. Later reads take
 * lines in order, so codeFor expects the code to be the next unread line.
 */
#pragma once

#include <QElapsedTimer>
#include <QProcess>
#include <QRegularExpression>
#include <QUrl>

namespace vesko::devservice {

// The service binary as a child process on a port of its own choosing; its stdout is where the
// port and the sign-in codes appear.
class ServiceProcess
{
public:
    ~ServiceProcess()
    {
        // A child still running 3 seconds after terminate is killed; the last wait lets it end
        // before m_process is destroyed.
        if (m_process.state() != QProcess::NotRunning) {
            m_process.terminate();
            if (!m_process.waitForFinished(3000))
                m_process.kill();
            m_process.waitForFinished(3000);
        }
    }

    bool start(int processingDelayMs, QStringList arguments = {})
    {
        arguments << QStringLiteral("--port") << QStringLiteral("0")
                  << QStringLiteral("--processing-delay-ms") << QString::number(processingDelayMs);
        m_process.setProcessChannelMode(QProcess::SeparateChannels);
        // Nobody reads the request log; a full pipe would stall the service.
        m_process.setStandardErrorFile(QProcess::nullDevice());
        m_process.start(QStringLiteral(VESKO_DEVSERVICE_BINARY), arguments);
        if (!m_process.waitForStarted(5000))
            return false;
        const QString line = nextLine();
        static const QRegularExpression listening(
            QStringLiteral("^listening on (http://127\\.0\\.0\\.1:(\\d+))$"));
        const auto match = listening.match(line);
        if (!match.hasMatch())
            return false;
        m_base = QUrl(match.captured(1));
        // QUrl gives -1 when it has no valid port: digits such as 99999 match the pattern but fail
        // here.
        return m_base.port() > 0;
    }

    QString nextLine(int timeoutMs = 5000)
    {
        QElapsedTimer timer;
        timer.start();
        // Output can arrive in pieces, so this waits for a whole line. After a timeout the result
        // is empty or just the fragment received.
        while (!m_process.canReadLine() && timer.elapsed() < timeoutMs)
            m_process.waitForReadyRead(100);
        return QString::fromUtf8(m_process.readLine()).trimmed();
    }

    QString codeFor(const QString &email)
    {
        // The line is used up even if it is for another address and the result is empty.
        const QString line = nextLine();
        const QString prefix = QStringLiteral("code for %1: ").arg(email);
        if (!line.startsWith(prefix))
            return {};
        return line.mid(prefix.size());
    }

    // pathAndQuery needs its leading slash, as it is joined straight onto the port number.
    QUrl url(const QString &pathAndQuery) const { return QUrl(m_base.toString() + pathAndQuery); }

    quint16 port() const { return quint16(m_base.port()); }

private:
    QProcess m_process;
    QUrl m_base;
};

} // namespace vesko::devservice
