#include "service/http_transfer.h"

#include "platform/clock.h"
#include "platform/kept_task.h"
#include "service/service_errors.h"

#include <QFileDevice>
#include <QIODevice>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPointer>
#include <QRegularExpression>

namespace vesko {

std::optional<QByteArray> HttpReply::header(const QByteArray &name) const
{
    for (const auto &[key, value] : headers)
        if (key.compare(name, Qt::CaseInsensitive) == 0)
            return value;
    return std::nullopt;
}

std::optional<QString> baseFileName(const QString &suggested)
{
    QString name = suggested;
    name.replace(QLatin1Char('\\'), QLatin1Char('/'));
    name = name.section(QLatin1Char('/'), -1);
    QString clean;
    for (const QChar c : std::as_const(name))
        if (c.unicode() >= 0x20 && c.unicode() != 0x7f)
            clean.append(c);
    clean = clean.trimmed();
    if (clean.isEmpty() || clean == QLatin1String(".") || clean == QLatin1String(".."))
        return std::nullopt;
    return clean;
}

std::optional<QString> HttpReply::suggestedFileName() const
{
    const std::optional<QByteArray> disposition = header("Content-Disposition");
    if (!disposition)
        return std::nullopt;
    // RFC 6266: filename* (RFC 5987, UTF-8) wins over the plain filename.
    static const QRegularExpression extended(
        QStringLiteral(R"re(filename\*\s*=\s*([^']*)'[^']*'([^;]+))re"),
        QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression plain(QStringLiteral(R"re(filename\s*=\s*("([^"]*)"|[^;]+))re"),
                                          QRegularExpression::CaseInsensitiveOption);
    const QString text = QString::fromLatin1(*disposition);
    if (const auto match = extended.match(text); match.hasMatch()) {
        const QByteArray decoded
            = QByteArray::fromPercentEncoding(match.captured(2).trimmed().toLatin1());
        return baseFileName(QString::fromUtf8(decoded));
    }
    if (const auto match = plain.match(text); match.hasMatch()) {
        const QString value
            = match.captured(2).isNull() ? match.captured(1).trimmed() : match.captured(2);
        return baseFileName(QString::fromUtf8(value.toLatin1()));
    }
    return std::nullopt;
}

bool sameOrigin(const QUrl &a, const QUrl &b)
{
    return a.scheme() == b.scheme() && a.host() == b.host() && a.port() == b.port();
}

void prepareRequest(APIRequest &request)
{
    QNetworkRequest &r = request.request;
    r.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    r.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);
    r.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    const auto control
        = request.handleCookies ? QNetworkRequest::Automatic : QNetworkRequest::Manual;
    r.setAttribute(QNetworkRequest::CookieLoadControlAttribute, control);
    r.setAttribute(QNetworkRequest::CookieSaveControlAttribute, control);
    // Our own idle timer decides; Qt's would end the reply as a plain cancellation.
    r.setTransferTimeout(0);
}

namespace {

constexpr int kMaxRedirects = 10;
// What Qt keeps of a streamed body that its reader has no room for yet.
constexpr qint64 kStreamReadBuffer = 256 * 1024;
constexpr qint64 kStreamPiece = 64 * 1024;
constexpr qint64 kBodyLimitRoom = 4 * 1024 * 1024;

// Watches one reply: restarts the idle timer whenever bytes move, and ends the reply when the
// idle time or the ceiling runs out, remembering that it was our time-out, not a cancellation.
class ReplyWatch
{
public:
    ReplyWatch(QNetworkReply *reply, Clock &clock, std::chrono::milliseconds idle,
               std::chrono::milliseconds ceiling, QIODevice *sink, BodyStream *stream,
               qint64 bodyLimit)
        : m_reply(reply)
        , m_idle(idle)
        , m_stream(stream)
    {
        if (idle.count() > 0) {
            m_idleTimer = clock.createTimer();
            m_idleTimer->setSingleShot(true);
            QObject::connect(m_idleTimer.get(), &Timer::timeout, reply, [this] { expire(); });
            m_idleTimer->start(idle);
            const auto restart = [this] { m_idleTimer->start(m_idle); };
            QObject::connect(reply, &QNetworkReply::uploadProgress, m_idleTimer.get(), restart);
            QObject::connect(reply, &QNetworkReply::downloadProgress, m_idleTimer.get(), restart);
            QObject::connect(reply, &QNetworkReply::metaDataChanged, m_idleTimer.get(), restart);
        }
        if (ceiling.count() > 0) {
            m_ceilingTimer = clock.createTimer();
            m_ceilingTimer->setSingleShot(true);
            QObject::connect(m_ceilingTimer.get(), &Timer::timeout, reply, [this] { expire(); });
            m_ceilingTimer->start(ceiling);
        }
        if (sink)
            QObject::connect(reply, &QIODevice::readyRead, reply, [reply, sink, this] {
                if (sink->write(reply->readAll()) < 0)
                    m_sinkFailed = true;
            });
        if (bodyLimit > 0 && !sink && !stream) {
            // Qt stops reading the socket a little before its buffer is full, so a body that
            // never ends costs no more than the buffer, however far ahead the network thread is;
            // the buffer has room enough past the limit for the body to be seen crossing it.
            reply->setReadBufferSize(bodyLimit + kBodyLimitRoom);
            // Nothing reads the body before the answer ends, so what the reply holds is all
            // that came. (Qt reports download progress at most every 100 ms, too late to tell.)
            m_connections.append(
                QObject::connect(reply, &QIODevice::readyRead, reply, [this, bodyLimit] {
                    if (m_reply && m_reply->bytesAvailable() > bodyLimit)
                        refuseBody();
                }));
            m_connections.append(
                QObject::connect(reply, &QNetworkReply::metaDataChanged, reply, [this, bodyLimit] {
                    const QVariant announced = m_reply
                        ? m_reply->header(QNetworkRequest::ContentLengthHeader)
                        : QVariant();
                    if (announced.isValid() && announced.toLongLong() > bodyLimit)
                        refuseBody();
                }));
        }
        if (stream) {
            reply->setReadBufferSize(kStreamReadBuffer);
            m_connections.append(
                QObject::connect(reply, &QIODevice::readyRead, reply, [this] { pump(); }));
            m_connections.append(
                QObject::connect(stream, &BodyStream::ready, reply, [this] { pump(); }));
        }
    }

    ~ReplyWatch()
    {
        // The reply goes later than this watch: nothing may call back into it meanwhile.
        for (const QMetaObject::Connection &connection : std::as_const(m_connections))
            QObject::disconnect(connection);
        if (m_idleTimer)
            m_idleTimer->stop();
        if (m_ceilingTimer)
            m_ceilingTimer->stop();
    }

    bool timedOut() const { return m_timedOut; }
    bool bodyTooLong() const { return m_bodyTooLong; }
    bool sinkFailed() const { return m_sinkFailed; }
    bool streamEnded() const { return m_streamEnded; }

    // Hands the stream what it has room for. Until the reply has its status nothing goes.
    void pump()
    {
        if (!m_reply || m_streamEnded)
            return;
        if (!m_begun) {
            const QVariant status = m_reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
            if (!status.isValid())
                return;
            m_begun = true;
            m_stream->begin(status.toInt(), m_reply->rawHeaderPairs());
        }
        while (m_reply->bytesAvailable() > 0) {
            const QByteArray piece
                = m_reply->peek(std::min(m_reply->bytesAvailable(), kStreamPiece));
            const qint64 taken = m_stream->take(piece.constData(), piece.size());
            if (taken < 0) {
                m_streamEnded = true;
                if (m_reply->isRunning())
                    m_reply->abort();
                return;
            }
            m_reply->skip(taken);
            if (taken < piece.size()) {
                // The reader is behind: the wait is ours, not the network's.
                if (m_idleTimer)
                    m_idleTimer->stop();
                return;
            }
        }
        if (m_idleTimer && m_reply->isRunning())
            m_idleTimer->start(m_idle);
    }

    // The answer ended: its status for a stream that saw nothing yet, and what is left.
    void finishStream()
    {
        if (!m_reply || m_streamEnded)
            return;
        if (!m_begun) {
            m_begun = true;
            m_stream->begin(m_reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(),
                            m_reply->rawHeaderPairs());
        }
        m_stream->end(m_reply->readAll());
    }

private:
    void refuseBody()
    {
        m_bodyTooLong = true;
        if (m_reply && m_reply->isRunning())
            m_reply->abort();
    }

    void expire()
    {
        m_timedOut = true;
        if (m_reply && m_reply->isRunning())
            m_reply->abort();
    }

    QPointer<QNetworkReply> m_reply;
    std::chrono::milliseconds m_idle;
    QPointer<BodyStream> m_stream;
    std::unique_ptr<Timer> m_idleTimer;
    std::unique_ptr<Timer> m_ceilingTimer;
    bool m_timedOut = false;
    bool m_bodyTooLong = false;
    bool m_sinkFailed = false;
    bool m_begun = false;
    bool m_streamEnded = false;
    QList<QMetaObject::Connection> m_connections;
};

QNetworkReply *send(QNetworkAccessManager &manager, const APIRequest &request)
{
    if (request.bodyDevice) {
        std::unique_ptr<QIODevice> device = request.bodyDevice();
        if (!device)
            throw FileError(QString(), QStringLiteral("the upload could not be read"));
        // With its length known Qt reads the device in pieces as it sends.
        QNetworkRequest sized = request.request;
        sized.setHeader(QNetworkRequest::ContentLengthHeader, device->size());
        QNetworkReply *reply = manager.sendCustomRequest(sized, request.method, device.get());
        device.release()->setParent(reply);
        return reply;
    }
    if (request.body)
        return manager.sendCustomRequest(request.request, request.method, *request.body);
    return manager.sendCustomRequest(request.request, request.method);
}

bool isRedirect(int status)
{
    return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

} // namespace

QCoro::Task<HttpReply> performTransfer(std::shared_ptr<QNetworkAccessManager> manager,
                                       APIRequest request, TransferOptions options,
                                       CancellationToken token)
{
    prepareRequest(request);
    Clock &clock = options.clock ? *options.clock : *Clock::system();
    const QUrl origin = request.url();
    for (int redirects = 0;; ++redirects) {
        if (token.isCancelled())
            throw CancellationError();
        std::unique_ptr<QNetworkReply, void (*)(QNetworkReply *)> reply(
            send(*manager, request), [](QNetworkReply *r) { r->deleteLater(); });
        // Whether a try of this request went out: only then can a failure of the last try be
        // one that the service may have acted on all the same.
        auto sent = std::make_shared<bool>(redirects > 0);
        QObject::connect(reply.get(), &QNetworkReply::requestSent, reply.get(),
                         [sent] { *sent = true; });
        ReplyWatch watch(reply.get(), clock, request.timeout, options.ceiling, options.sink,
                         options.stream, options.bodyLimit);
        co_await awaitReply(reply.get(), token);

        if (token.isCancelled())
            throw CancellationError();
        if (watch.bodyTooLong())
            throw VeskoAPIError::invalidResponse();
        if (watch.timedOut())
            throw TransferError(QNetworkReply::TimeoutError, true);
        const QVariant statusAttribute = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
        if (watch.streamEnded()) {
            // The stream had all it wanted and ended the answer itself.
            HttpReply result;
            result.status = statusAttribute.toInt();
            result.headers = reply->rawHeaderPairs();
            co_return result;
        }
        const QNetworkReply::NetworkError error = reply->error();
        // Errors below 200 are those of the connection and the proxy; the others come with an
        // HTTP status and are the service's answer.
        if ((error != QNetworkReply::NoError && int(error) < 200) || !statusAttribute.isValid()) {
            // Something answered, but not with HTTP.
            if (error == QNetworkReply::NoError || (int(error) >= 300 && int(error) < 400))
                throw VeskoAPIError::invalidResponse();
            throw TransferError(error, false, *sent);
        }
        HttpReply result;
        result.status = statusAttribute.toInt();
        result.headers = reply->rawHeaderPairs();
        if (options.stream) {
            watch.finishStream();
        } else if (options.sink) {
            if (const QByteArray rest = reply->readAll(); !rest.isEmpty())
                options.sink->write(rest);
            if (watch.sinkFailed())
                throw FileError(QString(), QStringLiteral("the download could not be written"));
        } else {
            result.body = reply->readAll();
        }

        const std::optional<QByteArray> location = result.header("Location");
        if (!isRedirect(result.status) || !location || redirects >= kMaxRedirects)
            co_return result;
        const QUrl target = request.url().resolved(QUrl::fromEncoded(*location));
        const QString scheme = target.scheme().toLower();
        if (scheme != QLatin1String("http") && scheme != QLatin1String("https"))
            co_return result;
        if (request.url().scheme() == QLatin1String("https") && scheme == QLatin1String("http"))
            throw TransferError(QNetworkReply::InsecureRedirectError);
        if (!sameOrigin(target, origin))
            request.request.setRawHeader("Authorization", QByteArray());
        if (result.status == 303
            || ((result.status == 301 || result.status == 302) && request.method == "POST")) {
            request.method = "GET";
            request.body.reset();
            request.bodyDevice = nullptr;
            request.request.setRawHeader("Content-Type", QByteArray());
        }
        request.request.setUrl(target);
        if (options.sink) {
            auto *file = qobject_cast<QFileDevice *>(options.sink);
            if (!file || !file->resize(0) || !file->seek(0))
                throw FileError(QString(), QStringLiteral("the download could not be restarted"));
        }
    }
}

} // namespace vesko
