#include "support/update_test_support.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QSslConfiguration>
#include <QSslServer>
#include <QSslSocket>
#include <QXmlStreamWriter>

#include <archive.h>
#include <archive_entry.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <grp.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <stdexcept>
#include <vector>

namespace vesko::test {

namespace {

struct PkeyFree
{
    void operator()(EVP_PKEY *key) const { EVP_PKEY_free(key); }
};
using Pkey = std::unique_ptr<EVP_PKEY, PkeyFree>;

struct X509Free
{
    void operator()(X509 *cert) const { X509_free(cert); }
};
using Cert = std::unique_ptr<X509, X509Free>;

void require(bool ok, const char *what)
{
    if (!ok)
        throw std::runtime_error(what);
}

QByteArray fromBio(BIO *bio)
{
    char *data = nullptr;
    const long size = BIO_get_mem_data(bio, &data);
    QByteArray bytes(data, int(size));
    BIO_free(bio);
    return bytes;
}

QByteArray certificatePem(X509 *cert)
{
    BIO *bio = BIO_new(BIO_s_mem());
    PEM_write_bio_X509(bio, cert);
    return fromBio(bio);
}

QByteArray keyPem(EVP_PKEY *key)
{
    BIO *bio = BIO_new(BIO_s_mem());
    PEM_write_bio_PrivateKey(bio, key, nullptr, nullptr, 0, nullptr, nullptr);
    return fromBio(bio);
}

void addExtension(X509 *cert, X509 *issuer, int nid, const char *value)
{
    X509V3_CTX context;
    X509V3_set_ctx_nodb(&context);
    X509V3_set_ctx(&context, issuer, cert, nullptr, nullptr, 0);
    X509_EXTENSION *extension = X509V3_EXT_conf_nid(nullptr, &context, nid, value);
    require(extension, "certificate extension");
    X509_add_ext(cert, extension, -1);
    X509_EXTENSION_free(extension);
}

Cert makeCertificate(EVP_PKEY *key, const char *commonName, long serial)
{
    Cert cert(X509_new());
    X509_set_version(cert.get(), 2);
    ASN1_INTEGER_set(X509_get_serialNumber(cert.get()), serial);
    X509_gmtime_adj(X509_getm_notBefore(cert.get()), -3600);
    X509_gmtime_adj(X509_getm_notAfter(cert.get()), 60L * 60 * 24 * 3650);
    X509_set_pubkey(cert.get(), key);
    X509_NAME *name = X509_get_subject_name(cert.get());
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC,
                               reinterpret_cast<const unsigned char *>(commonName), -1, -1, 0);
    return cert;
}

} // namespace

// ---- authority ----

TestAuthority TestAuthority::make()
{
    Pkey authorityKey(EVP_EC_gen("P-256"));
    Pkey serverKey(EVP_EC_gen("P-256"));
    require(authorityKey && serverKey, "key generation");

    Cert authority = makeCertificate(authorityKey.get(), "Vesko Test Authority", 1);
    X509_set_issuer_name(authority.get(), X509_get_subject_name(authority.get()));
    addExtension(authority.get(), authority.get(), NID_basic_constraints, "critical,CA:TRUE");
    addExtension(authority.get(), authority.get(), NID_key_usage, "critical,keyCertSign,cRLSign");
    addExtension(authority.get(), authority.get(), NID_subject_key_identifier, "hash");
    require(X509_sign(authority.get(), authorityKey.get(), EVP_sha256()) > 0,
            "authority signature");

    Cert server = makeCertificate(serverKey.get(), "127.0.0.1", 2);
    X509_set_issuer_name(server.get(), X509_get_subject_name(authority.get()));
    addExtension(server.get(), authority.get(), NID_basic_constraints, "critical,CA:FALSE");
    addExtension(server.get(), authority.get(), NID_ext_key_usage, "serverAuth");
    addExtension(server.get(), authority.get(), NID_subject_alt_name, "IP:127.0.0.1,DNS:localhost");
    require(X509_sign(server.get(), authorityKey.get(), EVP_sha256()) > 0, "server signature");

    TestAuthority made;
    made.authorityPem = certificatePem(authority.get());
    made.serverCertificatePem = certificatePem(server.get());
    made.serverKeyPem = keyPem(serverKey.get());
    return made;
}

QSslCertificate TestAuthority::authority() const
{
    return QSslCertificate(authorityPem, QSsl::Pem);
}

QSslCertificate TestAuthority::serverCertificate() const
{
    return QSslCertificate(serverCertificatePem, QSsl::Pem);
}

QSslKey TestAuthority::serverKey() const
{
    return QSslKey(serverKeyPem, QSsl::Ec, QSsl::Pem);
}

// ---- signing key ----

struct TestSigningKey::Key
{
    Pkey key;
};

TestSigningKey::TestSigningKey(std::unique_ptr<Key> key)
    : m_key(std::move(key))
{
}

TestSigningKey::TestSigningKey(TestSigningKey &&) noexcept = default;
TestSigningKey &TestSigningKey::operator=(TestSigningKey &&) noexcept = default;
TestSigningKey::~TestSigningKey() = default;

TestSigningKey TestSigningKey::make()
{
    auto key = std::make_unique<Key>();
    key->key.reset(EVP_PKEY_Q_keygen(nullptr, nullptr, "ED25519"));
    require(key->key != nullptr, "Ed25519 key generation");
    return TestSigningKey(std::move(key));
}

TestSigningKey TestSigningKey::fromPem(const QByteArray &pem)
{
    BIO *bio = BIO_new_mem_buf(pem.constData(), int(pem.size()));
    auto key = std::make_unique<Key>();
    key->key.reset(PEM_read_bio_PrivateKey(bio, nullptr, nullptr, nullptr));
    BIO_free(bio);
    require(key->key != nullptr, "Ed25519 key from PEM");
    return TestSigningKey(std::move(key));
}

QByteArray TestSigningKey::publicKey() const
{
    QByteArray raw(32, '\0');
    size_t length = size_t(raw.size());
    require(EVP_PKEY_get_raw_public_key(m_key->key.get(),
                                        reinterpret_cast<unsigned char *>(raw.data()), &length)
                == 1,
            "raw public key");
    raw.resize(qsizetype(length));
    return raw;
}

QByteArray TestSigningKey::toPem() const
{
    return keyPem(m_key->key.get());
}

QByteArray TestSigningKey::sign(const QByteArray &data) const
{
    EVP_MD_CTX *context = EVP_MD_CTX_new();
    QByteArray signature(64, '\0');
    size_t length = size_t(signature.size());
    const bool ok = EVP_DigestSignInit(context, nullptr, nullptr, nullptr, m_key->key.get()) == 1
        && EVP_DigestSign(context, reinterpret_cast<unsigned char *>(signature.data()), &length,
                          reinterpret_cast<const unsigned char *>(data.constData()),
                          size_t(data.size()))
            == 1;
    EVP_MD_CTX_free(context);
    require(ok, "Ed25519 signature");
    return signature;
}

QByteArray TestSigningKey::signFile(const QString &path) const
{
    QFile file(path);
    require(file.open(QIODevice::ReadOnly), "file to sign");
    const qint64 size = file.size();
    uchar *data = size > 0 ? file.map(0, size) : nullptr;
    require(data != nullptr, "mapping of the file to sign");
    const QByteArray view = QByteArray::fromRawData(reinterpret_cast<const char *>(data), size);
    QByteArray signature = sign(view);
    file.unmap(data);
    return signature;
}

// ---- archives ----

bool writeTarGz(const QString &path, const QList<ArchiveEntry> &entries)
{
    archive *writer = archive_write_new();
    archive_write_add_filter_gzip(writer);
    archive_write_set_format_pax_restricted(writer);
    if (archive_write_open_filename(writer, QFile::encodeName(path).constData()) != ARCHIVE_OK) {
        archive_write_free(writer);
        return false;
    }
    bool ok = true;
    for (const ArchiveEntry &item : entries) {
        archive_entry *entry = archive_entry_new();
        archive_entry_set_pathname(entry, item.path.toUtf8().constData());
        archive_entry_set_perm(entry, mode_t(item.mode));
        switch (item.kind) {
        case ArchiveEntry::Kind::file:
            archive_entry_set_filetype(entry, AE_IFREG);
            archive_entry_set_size(entry, item.content.size());
            break;
        case ArchiveEntry::Kind::folder:
            archive_entry_set_filetype(entry, AE_IFDIR);
            break;
        case ArchiveEntry::Kind::symlink:
            archive_entry_set_filetype(entry, AE_IFLNK);
            archive_entry_set_symlink(entry, item.content.constData());
            break;
        case ArchiveEntry::Kind::hardlink:
            archive_entry_set_filetype(entry, AE_IFREG);
            archive_entry_set_hardlink(entry, item.content.constData());
            break;
        }
        ok = ok && archive_write_header(writer, entry) == ARCHIVE_OK;
        if (ok && item.kind == ArchiveEntry::Kind::file && !item.content.isEmpty())
            ok = archive_write_data(writer, item.content.constData(), size_t(item.content.size()))
                == item.content.size();
        archive_entry_free(entry);
    }
    ok = archive_write_close(writer) == ARCHIVE_OK && ok;
    archive_write_free(writer);
    return ok;
}

// ---- server ----

LoopbackHttpsServer::LoopbackHttpsServer(const TestAuthority &authority, QObject *parent)
    : QObject(parent)
    , m_server(std::make_unique<QSslServer>())
{
    QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
    configuration.setLocalCertificate(authority.serverCertificate());
    configuration.setPrivateKey(authority.serverKey());
    configuration.setPeerVerifyMode(QSslSocket::VerifyNone);
    m_server->setSslConfiguration(configuration);
    connect(m_server.get(), &QSslServer::pendingConnectionAvailable, this, [this] {
        while (m_server->hasPendingConnections()) {
            auto *socket = qobject_cast<QSslSocket *>(m_server->nextPendingConnection());
            if (socket)
                serve(socket);
        }
    });
}

LoopbackHttpsServer::~LoopbackHttpsServer() = default;

bool LoopbackHttpsServer::listen(quint16 port)
{
    return m_server->listen(QHostAddress::LocalHost, port);
}

quint16 LoopbackHttpsServer::port() const
{
    return m_server->serverPort();
}

QUrl LoopbackHttpsServer::url(const QString &path) const
{
    return QUrl(QStringLiteral("https://127.0.0.1:%1%2").arg(port()).arg(path));
}

void LoopbackHttpsServer::setReply(const QString &path, Reply reply)
{
    m_replies.insert(path, std::move(reply));
}

void LoopbackHttpsServer::setFile(const QString &path, const QString &file)
{
    Reply reply;
    reply.filePath = file;
    setReply(path, reply);
}

void LoopbackHttpsServer::setRedirect(const QString &path, const QUrl &location)
{
    Reply reply;
    reply.status = 302;
    reply.headers.append({ "Location", location.toEncoded() });
    setReply(path, reply);
}

void LoopbackHttpsServer::serve(QSslSocket *socket)
{
    socket->setParent(this);
    auto buffer = std::make_shared<QByteArray>();
    connect(socket, &QSslSocket::disconnected, socket, &QObject::deleteLater);
    connect(socket, &QSslSocket::readyRead, socket, [this, socket, buffer] {
        buffer->append(socket->readAll());
        const qsizetype end = buffer->indexOf("\r\n\r\n");
        if (end < 0)
            return;
        const QList<QByteArray> requestLine = buffer->left(buffer->indexOf("\r\n")).split(' ');
        buffer->clear();
        const QString path
            = requestLine.size() > 1 ? QString::fromUtf8(requestLine.at(1)) : QString();
        m_requests.append(path);
        const Reply reply = m_replies.value(path, Reply { 404, "not found" });
        if (reply.stall)
            return;
        QByteArray body = reply.body;
        if (!reply.filePath.isEmpty()) {
            QFile file(reply.filePath);
            if (file.open(QIODevice::ReadOnly))
                body = file.readAll();
        }
        QByteArray head = "HTTP/1.1 " + QByteArray::number(reply.status) + " X\r\n";
        for (const auto &[name, value] : reply.headers)
            head += name + ": " + value + "\r\n";
        head += "Content-Length: " + QByteArray::number(body.size())
            + "\r\nConnection: close\r\n\r\n";
        socket->write(head);
        socket->write(body);
        socket->disconnectFromHost();
    });
}

// ---- feed ----

QByteArray feedDocument(const QList<FeedItem> &items)
{
    QByteArray document;
    QXmlStreamWriter writer(&document);
    writer.setAutoFormatting(true);
    const QString ns = QStringLiteral("urn:ai.tarnwick.app:update");
    writer.writeStartDocument();
    writer.writeNamespace(ns, QStringLiteral("vesko"));
    writer.writeStartElement(QStringLiteral("rss"));
    writer.writeAttribute(QStringLiteral("version"), QStringLiteral("2.0"));
    writer.writeStartElement(QStringLiteral("channel"));
    writer.writeTextElement(QStringLiteral("title"), QStringLiteral("Vesko"));
    for (const FeedItem &item : items) {
        writer.writeStartElement(QStringLiteral("item"));
        writer.writeTextElement(QStringLiteral("title"),
                                QStringLiteral("Vesko ") + item.displayVersion);
        writer.writeTextElement(ns, QStringLiteral("version"), item.version);
        if (!item.displayVersion.isEmpty())
            writer.writeTextElement(ns, QStringLiteral("displayVersion"), item.displayVersion);
        if (!item.notes.isEmpty())
            writer.writeTextElement(ns, QStringLiteral("notes"), item.notes);
        writer.writeStartElement(QStringLiteral("enclosure"));
        writer.writeAttribute(QStringLiteral("url"), item.url.toString());
        writer.writeAttribute(QStringLiteral("length"), QString::number(item.length));
        writer.writeAttribute(QStringLiteral("type"), QStringLiteral("application/gzip"));
        writer.writeAttribute(ns, QStringLiteral("signature"),
                              QString::fromLatin1(item.signature.toBase64()));
        writer.writeEndElement();
        writer.writeEndElement();
    }
    writer.writeEndElement();
    writer.writeEndElement();
    writer.writeEndDocument();
    return document;
}

bool spinUntil(const std::function<bool()> &done, std::chrono::milliseconds timeout)
{
    QDeadlineTimer deadline(timeout);
    while (!done() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 10);
    return done();
}

ProcessRights ProcessRights::current()
{
    ProcessRights rights;
    uid_t uids[3] = {};
    gid_t gids[3] = {};
    require(::getresuid(&uids[0], &uids[1], &uids[2]) == 0
                && ::getresgid(&gids[0], &gids[1], &gids[2]) == 0,
            "process ids");
    rights.userIds = { uids[0], uids[1], uids[2] };
    rights.groupIds = { gids[0], gids[1], gids[2] };
    const int count = ::getgroups(0, nullptr);
    require(count >= 0, "supplementary groups");
    std::vector<gid_t> groups(size_t(count) + 1);
    const int got = ::getgroups(int(groups.size()), groups.data());
    require(got >= 0, "supplementary groups");
    for (int i = 0; i < got; ++i)
        rights.groups.append(groups[size_t(i)]);
    std::sort(rights.groups.begin(), rights.groups.end());

    QFile status(QStringLiteral("/proc/self/status"));
    require(status.open(QIODevice::ReadOnly), "/proc/self/status");
    for (const QByteArray &line : status.read(qint64(1) << 16).split('\n')) {
        for (const char *key : { "Cap", "NoNewPrivs:", "Seccomp:", "Umask:" }) {
            if (line.startsWith(key))
                rights.status.append(line.simplified());
        }
    }
    rights.workingFolder = QDir::currentPath();
    rights.dumpable = ::prctl(PR_GET_DUMPABLE);
    return rights;
}

std::string ProcessRights::describe() const
{
    const auto ids = [](const QList<uint> &list) {
        QStringList parts;
        for (const uint id : list)
            parts.append(QString::number(id));
        return parts.join(QLatin1Char(','));
    };
    return QStringLiteral("uids %1, gids %2, groups [%3], %4, cwd %5, dumpable %6")
        .arg(ids(userIds), ids(groupIds), ids(groups), QString::fromLatin1(status.join("; ")),
             workingFolder)
        .arg(dumpable)
        .toStdString();
}

struct Unprivileged::Saved
{
    uid_t uids[3] = {};
    gid_t gids[3] = {};
    std::vector<gid_t> groups;
    int dumpable = 0;
    QList<std::pair<const char *, std::optional<QByteArray>>> environment;
    QString folder;
};

Unprivileged::Unprivileged()
{
    if (::geteuid() != 0)
        return;
    auto saved = std::make_unique<Saved>();
    require(::getresuid(&saved->uids[0], &saved->uids[1], &saved->uids[2]) == 0
                && ::getresgid(&saved->gids[0], &saved->gids[1], &saved->gids[2]) == 0,
            "process ids");
    const int count = ::getgroups(0, nullptr);
    require(count >= 0, "supplementary groups");
    saved->groups.resize(size_t(count));
    require(::getgroups(count, saved->groups.data()) == count, "supplementary groups");
    saved->dumpable = ::prctl(PR_GET_DUMPABLE);

    constexpr uid_t nobody = 65534;
    QByteArray base = "/tmp/vesko-unprivileged-XXXXXX";
    require(::mkdtemp(base.data()) != nullptr, "private folder");
    saved->folder = QString::fromLocal8Bit(base);
    require(::chown(base.constData(), nobody, nobody) == 0, "folder for nobody");
    for (const auto &[variable, name] : { std::pair { "HOME", "home" },
                                          { "TMPDIR", "tmp" },
                                          { "XDG_CONFIG_HOME", "config" },
                                          { "XDG_DATA_HOME", "data" },
                                          { "XDG_CACHE_HOME", "cache" },
                                          { "XDG_RUNTIME_DIR", "runtime" } }) {
        const QByteArray path = base + '/' + name;
        require(::mkdir(path.constData(), 0700) == 0
                    && ::chown(path.constData(), nobody, nobody) == 0,
                "folder for nobody");
        const char *value = ::getenv(variable);
        saved->environment.append(
            { variable, value ? std::optional<QByteArray>(value) : std::nullopt });
        ::setenv(variable, path.constData(), 1);
    }

    // The saved user id stays root's, so that the end of the scope can take the process back;
    // nothing under test changes its own ids. The effective and real ones are nobody's, so that
    // both open() and access() judge as that user, and the capabilities are out of effect.
    require(::setgroups(0, nullptr) == 0 && ::setresgid(nobody, nobody, nobody) == 0
                && ::setresuid(nobody, nobody, saved->uids[1]) == 0,
            "acting as nobody");
    // The leak checker of the sanitizer build inspects the process from a helper, which a
    // process that changed its user may otherwise refuse.
    ::prctl(PR_SET_DUMPABLE, 1);
    m_saved = std::move(saved);
}

Unprivileged::~Unprivileged()
{
    if (!m_saved)
        return;
    const Saved &saved = *m_saved;
    // Root's effective id first: only then may the groups and the other ids change.
    if (::setresuid(uid_t(-1), saved.uids[1], uid_t(-1)) != 0
        || ::setgroups(saved.groups.size(), saved.groups.data()) != 0
        || ::setresgid(saved.gids[0], saved.gids[1], saved.gids[2]) != 0
        || ::setresuid(saved.uids[0], saved.uids[1], saved.uids[2]) != 0)
        qFatal("could not take the process back from nobody: %s", std::strerror(errno));
    ::prctl(PR_SET_DUMPABLE, saved.dumpable);
    for (const auto &[variable, value] : saved.environment) {
        if (value)
            ::setenv(variable, value->constData(), 1);
        else
            ::unsetenv(variable);
    }
    QDir(saved.folder).removeRecursively();
}

} // namespace vesko::test
