#pragma once

#include "platform/update_error.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>

namespace vesko::UpdateArchive {

// The file at the archive's root whose text is the version the archive installs; it is checked,
// never installed.
inline constexpr const char *versionFileName = "VERSION";

inline constexpr qsizetype publicKeyBytes = 32;
inline constexpr qsizetype signatureBytes = 64;

// Checks the detached Ed25519 signature of the whole file against the public key. The file is
// read through a mapping of it, never copied into memory. Returns the error, or none when the
// signature holds.
std::optional<UpdateError> verifySignature(const QString &archivePath, const QByteArray &signature,
                                           const QByteArray &publicKey);

struct Limits
{
    qint64 maximumUnpackedBytes = qint64(4) << 30;
    int maximumEntries = 100000;
};

struct Unpacked
{
    std::optional<UpdateError> error;
    // The regular files unpacked, relative to the staging folder, version file excluded.
    QStringList files;
};

// Unpacks a tar (plain, gzip, bzip2, xz or zstd) or zip archive into `stagingFolder`, which must
// exist and be empty. Only regular files and folders are written, each strictly inside the staging
// folder: an absolute path, a ".." component, a link, a device or a duplicate refuses the whole
// archive. Then the version file must hold exactly `expectedVersion`. On an error the caller
// removes the staging folder: what was written is no staged update.
Unpacked unpack(const QString &archivePath, const QString &stagingFolder,
                const QString &expectedVersion, const Limits &limits = {});

} // namespace vesko::UpdateArchive
