#pragma once

#include <QByteArray>
#include <QByteArrayList>
#include <QHash>
#include <QList>
#include <QObject>
#include <QSslCertificate>
#include <QSslKey>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <chrono>
#include <functional>
#include <memory>
#include <ostream>
#include <string>

class QSslServer;
class QSslSocket;

namespace vesko::test {

// A certificate authority made for one test run, and a server certificate it signed for
// 127.0.0.1 and localhost. Only an engine told to trust the authority trusts the server.
struct TestAuthority
{
    QByteArray authorityPem;
    QByteArray serverCertificatePem;
    QByteArray serverKeyPem;

    static TestAuthority make();
    QSslCertificate authority() const;
    QSslCertificate serverCertificate() const;
    QSslKey serverKey() const;
};

// An Ed25519 key pair made for one test run; signs files as the release process would.
class TestSigningKey
{
public:
    static TestSigningKey make();
    // A key written by toPem() earlier.
    static TestSigningKey fromPem(const QByteArray &pem);

    QByteArray publicKey() const; // raw, 32 bytes
    QByteArray publicKeyBase64() const { return publicKey().toBase64(); }
    QByteArray toPem() const;
    // The detached signature (64 bytes) of the whole file, read through a mapping.
    QByteArray signFile(const QString &path) const;
    QByteArray sign(const QByteArray &data) const;

    TestSigningKey(TestSigningKey &&) noexcept;
    TestSigningKey &operator=(TestSigningKey &&) noexcept;
    ~TestSigningKey();

private:
    struct Key;
    explicit TestSigningKey(std::unique_ptr<Key> key);
    std::unique_ptr<Key> m_key;
};

// One entry of a test archive.
struct ArchiveEntry
{
    enum class Kind { file, folder, symlink, hardlink };
    QString path;
    QByteArray content; // a file's bytes, or a link's target
    Kind kind = Kind::file;
    int mode = 0644;

    static ArchiveEntry file(const QString &path, const QByteArray &content, int mode = 0644)
    {
        return { path, content, Kind::file, mode };
    }
    static ArchiveEntry folder(const QString &path) { return { path, {}, Kind::folder, 0755 }; }
    static ArchiveEntry symlink(const QString &path, const QString &target)
    {
        return { path, target.toUtf8(), Kind::symlink, 0777 };
    }
};

// Writes a gzip-compressed tar archive of `entries`, in order, as they are (no path is
// cleaned: tests write the bad ones on purpose).
bool writeTarGz(const QString &path, const QList<ArchiveEntry> &entries);

// A small HTTPS server on loopback for the update feed and its archives: each path answers with
// a fixed reply; every request's path is recorded.
class LoopbackHttpsServer : public QObject
{
    Q_OBJECT
public:
    struct Reply
    {
        int status = 200;
        QByteArray body;
        // Read from this file instead of `body`.
        QString filePath;
        QList<std::pair<QByteArray, QByteArray>> headers;
        // The request is read, then nothing is ever answered.
        bool stall = false;
    };

    explicit LoopbackHttpsServer(const TestAuthority &authority, QObject *parent = nullptr);
    ~LoopbackHttpsServer() override;

    bool listen(quint16 port = 0);
    quint16 port() const;
    QUrl url(const QString &path) const;

    void setReply(const QString &path, Reply reply);
    void setBody(const QString &path, const QByteArray &body)
    {
        setReply(path, Reply { 200, body });
    }
    void setFile(const QString &path, const QString &file);
    // A 302 to `location` (any address, http ones included).
    void setRedirect(const QString &path, const QUrl &location);

    QStringList requests() const { return m_requests; }
    int requestCount(const QString &path) const { return int(m_requests.count(path)); }

private:
    void serve(QSslSocket *socket);

    std::unique_ptr<QSslServer> m_server;
    QHash<QString, Reply> m_replies;
    QStringList m_requests;
};

// A feed of the given items, each { version, displayVersion, url, length, signature, notes }.
struct FeedItem
{
    QString version;
    QString displayVersion;
    QUrl url;
    qint64 length = 0;
    QByteArray signature; // raw
    QString notes;
};
QByteArray feedDocument(const QList<FeedItem> &items);

// Runs the event loop until `done` holds or the time is up.
bool spinUntil(const std::function<bool()> &done,
               std::chrono::milliseconds timeout = std::chrono::seconds(15));

// What the kernel lets this process do with files: its user and group ids (real, effective,
// saved), supplementary groups, capabilities, umask, working folder and whether it may be
// inspected. Two snapshots compare equal when nothing of that changed in between.
struct ProcessRights
{
    QList<uint> userIds;
    QList<uint> groupIds;
    QList<uint> groups;
    // The "Cap…", "NoNewPrivs", "Seccomp" and "Umask" lines of /proc/self/status.
    QByteArrayList status;
    QString workingFolder;
    int dumpable = -1;

    static ProcessRights current();
    bool operator==(const ProcessRights &) const = default;
    std::string describe() const;
};
inline void PrintTo(const ProcessRights &rights, std::ostream *out)
{
    *out << rights.describe();
}

// File modes bind every user but root. Tests that check what a user cannot write hold one of
// these while they run: started as root, the process acts as "nobody", in fresh HOME, TMPDIR and
// XDG folders of its own under /tmp, and when it goes the process is root again, with its own
// folders, groups and capabilities (the rest of the binary, and the leak checker at its exit,
// read files only root may). Anyone else goes on unchanged.
class Unprivileged
{
public:
    Unprivileged();
    ~Unprivileged();
    Unprivileged(const Unprivileged &) = delete;
    Unprivileged &operator=(const Unprivileged &) = delete;

    // Whether the process acts as "nobody" now (false for a user who is not root).
    bool isActive() const { return m_saved != nullptr; }

private:
    struct Saved;
    std::unique_ptr<Saved> m_saved;
};

} // namespace vesko::test
