#pragma once

#include <QByteArray>
#include <QUrl>

#include <atomic>
#include <functional>
#include <memory>
#include <thread>

namespace vesko::test {

// A loopback HTTP/1.1 host, on a thread of its own, that answers every GET with 200 and a body
// of `length` bytes made as they are written, whatever Range the request asks for: a host that
// ignores byte ranges and sends a whole file of any length. It writes only as fast as the client
// reads (the body is never held whole, here or in the kernel beyond its socket buffers), and
// counts the requests and the body bytes written.
class GeneratedHost
{
public:
    // Fills `size` bytes of the body from `offset` on.
    using Generator = std::function<void(qint64 offset, char *out, qint64 size)>;

    GeneratedHost(qint64 length, Generator generator, QByteArray contentType = "audio/wav");
    ~GeneratedHost();
    GeneratedHost(const GeneratedHost &) = delete;
    GeneratedHost &operator=(const GeneratedHost &) = delete;

    // "http://127.0.0.1:<port>/audio"
    QUrl url() const;
    int requests() const { return m_requests.load(); }
    qint64 bytesWritten() const { return m_written.load(); }

    // A WAV file of `seconds` of a quiet 16-bit mono tone at `rate`, as a generator and its
    // length.
    static qint64 toneLength(double seconds, int rate);
    static Generator tone(double seconds, int rate);

private:
    struct Worker;
    std::unique_ptr<Worker> m_worker;
    std::thread m_thread;
    std::atomic<int> m_port { 0 };
    std::atomic<int> m_requests { 0 };
    std::atomic<qint64> m_written { 0 };
};

} // namespace vesko::test
