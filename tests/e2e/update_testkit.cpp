// The end-to-end update test's keys and signatures, as a release process would make them:
//   update_testkit init <folder>          an authority with a server certificate for 127.0.0.1
//                                          (ca.pem, server.pem, server.key), a signing key
//                                          (signing.pem) and its public key in base64 (public.key)
//   update_testkit sign <folder> <file>   prints the base64 signature of the file
#include "support/update_test_support.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>

#include <cstdio>

using namespace vesko::test;

namespace {

bool write(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    return file.write(bytes) == bytes.size();
}

QByteArray read(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList arguments = app.arguments();
    if (arguments.size() == 3 && arguments.at(1) == "init") {
        const QDir folder(arguments.at(2));
        QDir().mkpath(folder.path());
        const TestAuthority authority = TestAuthority::make();
        const TestSigningKey key = TestSigningKey::make();
        const bool ok = write(folder.filePath("ca.pem"), authority.authorityPem)
            && write(folder.filePath("server.pem"), authority.serverCertificatePem)
            && write(folder.filePath("server.key"), authority.serverKeyPem)
            && write(folder.filePath("signing.pem"), key.toPem())
            && write(folder.filePath("public.key"), key.publicKeyBase64() + '\n');
        return ok ? 0 : 1;
    }
    if (arguments.size() == 4 && arguments.at(1) == "sign") {
        const TestSigningKey key
            = TestSigningKey::fromPem(read(QDir(arguments.at(2)).filePath("signing.pem")));
        std::printf("%s\n", key.signFile(arguments.at(3)).toBase64().constData());
        return 0;
    }
    std::fprintf(stderr, "usage: update_testkit init <folder> | sign <folder> <file>\n");
    return 2;
}
