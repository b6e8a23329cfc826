// The update engine's signature check of a large archive: how long it takes and what memory it
// costs. The archive is read through a mapping (its pages are the page cache's, shared and
// dropped at will), never copied into the process's own memory; for comparison the same check
// runs over a copy read into memory. Each variant runs in a child process of its own, while a
// sampler notes the highest anonymous (private) and file-backed resident memory. Run by hand:
//
//     build/bench/platform/update_signature_bench [megabytes, default 200]
#include "platform/update_archive.h"
#include "support/update_test_support.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <sodium.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <thread>

using namespace vesko;

namespace {

// Resident memory of this process in kB, by kind.
struct Resident
{
    long anonymous = 0;
    long file = 0;
};

Resident resident()
{
    Resident now;
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return now;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("RssAnon:"))
            now.anonymous = line.mid(8).trimmed().split(' ').first().toLong();
        else if (line.startsWith("RssFile:"))
            now.file = line.mid(8).trimmed().split(' ').first().toLong();
    }
    return now;
}

struct Result
{
    double seconds = 0;
    long anonymousPeakKb = 0;
    long filePeakKb = 0;
    bool verified = false;
};

// Runs `check` in a child process and reports its time and its peaks above what it held before.
template<typename Check> Result measure(Check check)
{
    int pipe[2];
    if (::pipe(pipe) != 0)
        return {};
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(pipe[0]);
        const Resident before = resident();
        std::atomic<bool> running { true };
        Result result;
        std::thread sampler([&] {
            while (running) {
                const Resident now = resident();
                result.anonymousPeakKb
                    = std::max(result.anonymousPeakKb, now.anonymous - before.anonymous);
                result.filePeakKb = std::max(result.filePeakKb, now.file - before.file);
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
            }
        });
        QElapsedTimer timer;
        timer.start();
        result.verified = check();
        result.seconds = timer.nsecsElapsed() / 1e9;
        running = false;
        sampler.join();
        [[maybe_unused]] const auto written = ::write(pipe[1], &result, sizeof result);
        ::_exit(0);
    }
    ::close(pipe[1]);
    Result result;
    [[maybe_unused]] const auto read = ::read(pipe[0], &result, sizeof result);
    ::close(pipe[0]);
    ::waitpid(child, nullptr, 0);
    return result;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const qint64 megabytes = argc > 1 ? QByteArray(argv[1]).toLongLong() : 200;
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("release.tar"));
    {
        QFile file(path);
        file.open(QIODevice::WriteOnly);
        QByteArray block(1 << 20, '\0');
        for (qint64 i = 0; i < megabytes; ++i) {
            QRandomGenerator::global()->fillRange(reinterpret_cast<quint32 *>(block.data()),
                                                  block.size() / 4);
            file.write(block);
        }
    }
    const test::TestSigningKey key = test::TestSigningKey::make();
    const QByteArray signature = key.signFile(path);
    const QByteArray publicKey = key.publicKey();

    // The first pass reads the file into the page cache; the measured ones find it there.
    measure([&] { return !UpdateArchive::verifySignature(path, signature, publicKey); });

    const Result mapped
        = measure([&] { return !UpdateArchive::verifySignature(path, signature, publicKey); });
    const Result copied = measure([&] {
        QFile file(path);
        file.open(QIODevice::ReadOnly);
        const QByteArray data = file.readAll();
        return crypto_sign_verify_detached(
                   reinterpret_cast<const unsigned char *>(signature.constData()),
                   reinterpret_cast<const unsigned char *>(data.constData()),
                   static_cast<unsigned long long>(data.size()),
                   reinterpret_cast<const unsigned char *>(publicKey.constData()))
            == 0;
    });

    std::printf("signature check of a %lld MB archive\n", megabytes);
    std::printf("%-22s %9s %16s %16s %9s\n", "", "time (s)", "private peak MB", "mapped peak MB",
                "verified");
    for (const auto &[name, r] : { std::pair { "mapped (the engine)", mapped },
                                   std::pair { "copied into memory", copied } }) {
        std::printf("%-22s %9.3f %16.1f %16.1f %9s\n", name, r.seconds, r.anonymousPeakKb / 1024.0,
                    r.filePeakKb / 1024.0, r.verified ? "yes" : "NO");
    }
    return mapped.verified && copied.verified ? 0 : 1;
}
