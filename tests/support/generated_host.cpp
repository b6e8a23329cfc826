#include "support/generated_host.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>
#include <QtEndian>

#include <cmath>
#include <condition_variable>
#include <cstring>
#include <mutex>

namespace vesko::test {

namespace {

// Written while the socket holds less than this.
constexpr qint64 kLowWater = 256 * 1024;
constexpr qint64 kPiece = 64 * 1024;
constexpr int kWavHeader = 44;

} // namespace

struct GeneratedHost::Worker
{
    qint64 length;
    Generator generator;
    QByteArray contentType;
    std::mutex mutex;
    std::condition_variable started;
    bool ready = false;
    QEventLoop *loop = nullptr;
};

GeneratedHost::GeneratedHost(qint64 length, Generator generator, QByteArray contentType)
    : m_worker(std::make_unique<Worker>())
{
    m_worker->length = length;
    m_worker->generator = std::move(generator);
    m_worker->contentType = std::move(contentType);
    Worker *worker = m_worker.get();
    m_thread = std::thread([this, worker] {
        QEventLoop loop;
        QTcpServer server;
        server.listen(QHostAddress::LocalHost);
        QObject::connect(&server, &QTcpServer::newConnection, &server, [&, worker] {
            while (QTcpSocket *socket = server.nextPendingConnection()) {
                auto head = std::make_shared<QByteArray>();
                auto sent = std::make_shared<qint64>(-1); // -1: the request is not complete yet
                auto pump = [this, worker, socket, sent] {
                    if (*sent < 0 || socket->state() != QAbstractSocket::ConnectedState)
                        return;
                    QByteArray piece;
                    while (*sent < worker->length && socket->bytesToWrite() < kLowWater) {
                        const qint64 size = std::min(kPiece, worker->length - *sent);
                        piece.resize(size);
                        worker->generator(*sent, piece.data(), size);
                        socket->write(piece);
                        *sent += size;
                        m_written += size;
                    }
                };
                QObject::connect(socket, &QTcpSocket::bytesWritten, socket, pump);
                QObject::connect(
                    socket, &QTcpSocket::readyRead, socket,
                    [this, worker, socket, head, sent, pump] {
                        head->append(socket->readAll());
                        if (*sent >= 0 || !head->contains("\r\n\r\n"))
                            return;
                        ++m_requests;
                        *sent = 0;
                        socket->write("HTTP/1.1 200 OK\r\nContent-Type: " + worker->contentType
                                      + "\r\nContent-Length: " + QByteArray::number(worker->length)
                                      + "\r\nConnection: close\r\n\r\n");
                        pump();
                    });
                QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            }
        });
        {
            std::lock_guard lock(worker->mutex);
            worker->loop = &loop;
            m_port = server.serverPort();
            worker->ready = true;
        }
        worker->started.notify_all();
        loop.exec();
    });
    std::unique_lock lock(m_worker->mutex);
    m_worker->started.wait(lock, [this] { return m_worker->ready; });
}

GeneratedHost::~GeneratedHost()
{
    {
        std::lock_guard lock(m_worker->mutex);
        QMetaObject::invokeMethod(m_worker->loop, "quit", Qt::QueuedConnection);
    }
    m_thread.join();
}

QUrl GeneratedHost::url() const
{
    return QUrl(QStringLiteral("http://127.0.0.1:%1/audio").arg(m_port.load()));
}

qint64 GeneratedHost::toneLength(double seconds, int rate)
{
    return kWavHeader + qint64(seconds * rate) * 2;
}

GeneratedHost::Generator GeneratedHost::tone(double seconds, int rate)
{
    const qint64 dataBytes = qint64(seconds * rate) * 2;
    QByteArray header(kWavHeader, '\0');
    char *h = header.data();
    std::memcpy(h, "RIFF", 4);
    qToLittleEndian<quint32>(quint32(std::min<qint64>(36 + dataBytes, 0xffffffff)), h + 4);
    std::memcpy(h + 8, "WAVEfmt ", 8);
    qToLittleEndian<quint32>(16, h + 16);
    qToLittleEndian<quint16>(1, h + 20); // PCM
    qToLittleEndian<quint16>(1, h + 22); // mono
    qToLittleEndian<quint32>(quint32(rate), h + 24);
    qToLittleEndian<quint32>(quint32(rate * 2), h + 28);
    qToLittleEndian<quint16>(2, h + 32);
    qToLittleEndian<quint16>(16, h + 34);
    std::memcpy(h + 36, "data", 4);
    qToLittleEndian<quint32>(quint32(std::min<qint64>(dataBytes, 0xffffffff)), h + 40);
    return [header, rate](qint64 offset, char *out, qint64 size) {
        for (qint64 i = 0; i < size; ++i) {
            const qint64 at = offset + i;
            if (at < kWavHeader) {
                out[i] = header.at(at);
                continue;
            }
            const qint64 sample = (at - kWavHeader) / 2;
            const auto value = qint16(3000 * std::sin(2 * M_PI * 330 * double(sample) / rate));
            const quint16 bits = quint16(value);
            out[i] = char((at - kWavHeader) % 2 == 0 ? bits & 0xff : bits >> 8);
        }
    };
}

} // namespace vesko::test
