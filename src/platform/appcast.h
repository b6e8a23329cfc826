#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QUrl>

#include <optional>

namespace vesko {

// One release of the update feed.
struct AppcastItem
{
    // The build version that decides what is newer ("2.0.3"); the archive's version file holds it.
    QString version;
    // The version as people read it ("2.0"); the version itself when the feed gives none.
    QString displayVersion;
    QUrl archiveUrl;
    // The archive's size in bytes, as the feed states it; a download may not exceed it.
    qint64 length = 0;
    // The detached Ed25519 signature of the whole archive (64 bytes).
    QByteArray signature;
    // Release notes, plain text.
    QString notes;

    friend bool operator==(const AppcastItem &, const AppcastItem &) = default;
};

// The feed: an RSS 2.0 document whose items carry the fields above in the namespace
// "urn:ai.tarnwick.app:update" (version, displayVersion, notes, and the enclosure's signature):
//
//   <rss version="2.0" xmlns:vesko="urn:ai.tarnwick.app:update"><channel><item>
//     <vesko:version>2.0.3</vesko:version> <vesko:displayVersion>2.0</vesko:displayVersion>
//     <vesko:notes>…</vesko:notes>
//     <enclosure url="https://…" length="123" vesko:signature="base64"/>
//   </item></channel></rss>
namespace Appcast {

inline constexpr const char *namespaceUri = "urn:ai.tarnwick.app:update";

struct Parsed
{
    QList<AppcastItem> items;
    // Empty when the document was read; otherwise why it was not (no item is returned then).
    QString error;
};

// Reads the document. An item that lacks a field, names an archive outside https, or carries a
// malformed length or signature is left out; the others stay.
Parsed parse(const QByteArray &document);

// The newest item whose version is newer than `currentVersion`; none when no item is (an older
// or equal item is never offered: no downgrade).
std::optional<AppcastItem> newestNewerThan(const QList<AppcastItem> &items,
                                           const QString &currentVersion);

} // namespace Appcast
} // namespace vesko
