#pragma once

#include "model/conversation_records.h"

#include <QByteArray>
#include <QCache>
#include <QImage>
#include <QString>

#include <exception>
#include <optional>

// The files of the Act composer: which files it takes, how a photo or file becomes an upload, the
// size limits, where an opened attachment is written, and the images already at hand.
namespace vesko {

// One prepared file, ready for the attachments endpoint.
struct ActUpload
{
    QByteArray data;
    QString filename;
    QString mimeType;
    std::optional<int> width; // pixels, photos only
    std::optional<int> height;
    ConversationAttachment::Kind kind = ConversationAttachment::Kind::file;

    friend bool operator==(const ActUpload &, const ActUpload &) = default;
};

// One attachment of the message being written.
struct ActDraftAttachment
{
    enum class State { preparing, uploading, ready, failed };

    QString id; // "draft-" and a new UUID
    ConversationAttachment::Kind kind = ConversationAttachment::Kind::file;
    QString name;
    qint64 size = 0; // bytes
    QImage thumbnail; // photos, once prepared
    std::optional<ActUpload> upload;
    State state = State::preparing;
    std::optional<ConversationAttachment> attachment; // `ready`: what the service stored
    QString failure; // `failed`: the text on the tile

    bool isInProgress() const { return state == State::preparing || state == State::uploading; }
};

QString rawValue(ActDraftAttachment::State state);

namespace ActAttachmentFiles {

inline constexpr qint64 kFileLimit = 20'971'520; // 20 MB, that size included
inline constexpr qint64 kPhotoLimit = 10'485'760; // 10 MB
inline constexpr int kPhotoLongestSide = 2048;
inline constexpr int kPhotoQuality = 82;
// Thumbnails on the tiles and in the thread are drawn at most this large.
inline constexpr int kThumbnailLongestSide = 512;

// A file the user wanted to attach that cannot be sent; its message is shown as a toast.
class PrepareError : public std::exception
{
public:
    explicit PrepareError(QString message)
        : message(std::move(message))
    {
    }
    QString message;
    const char *what() const noexcept override { return "attachment cannot be prepared"; }
};

// A photo, PDF, or text of a kind the agent reads (plain, CSV, TSV, JSON, XML, YAML, calendar,
// Markdown, subtitles, logs), by the file's type, else by its extension.
bool isSupported(const QString &path);
// The name patterns ("*.png", "*.PNG", "Makefile" …) of every file isSupported() takes by its
// name, for a file chooser: what can be dropped on the composer can be chosen there too.
const QStringList &chooserPatterns();
// The type of the file name's extension is an image.
bool isImage(const QString &path);
// The file's size from the file system; 0 when it cannot be read.
qint64 fileSize(const QString &path);
// The preferred MIME type of the file name's extension, else "application/octet-stream".
QString mimeType(const QString &path);
// The photo re-encoded as JPEG (quality 82, orientation applied, longest side at most 2048
// pixels), named after the file with ".jpg"; none when it cannot be read or encoded. The
// thumbnail, when asked for, is a smaller copy of the encoded picture.
std::optional<ActUpload> jpegUpload(const QString &path, QImage *thumbnail = nullptr);
// "Files can be up to 20 MB" or "Photos can be up to 10 MB" past the limits; else none.
std::optional<QString> sizeLimitError(const ActUpload &upload);

// What a draft becomes before it is uploaded: a photo re-encoded, any other file read whole and
// at most one byte past its limit. Runs off the main thread. Throws PrepareError for a file too
// large and FileError when reading fails.
struct Prepared
{
    ActUpload upload;
    QImage thumbnail;
};
Prepared prepareUpload(const QString &path, bool isImage);

} // namespace ActAttachmentFiles

// Writes an opened attachment to "vesko-act-attachments/<id>/<name>" in the private temporary
// folder (folders of mode 0700, the file of mode 0600) and returns the file's path. The id gets
// "_" for "/", the name "-" for "/" and ":" and is trimmed, and "attachment" when it is then empty
// or starts with ".".
// Throws FileError when the id cannot name a folder ("", ".", "..") or the file cannot be written.
QString saveAttachmentToTemporaryFile(const QByteArray &bytes,
                                      const ConversationAttachment &attachment);

// The images of attachments already at hand, keyed by attachment id: the thread shows an
// uploaded photo from here instead of downloading it again. Main thread only.
class AttachmentImageCache
{
public:
    static AttachmentImageCache &shared();

    void insert(const QString &attachmentId, const QImage &image);
    std::optional<QImage> image(const QString &attachmentId) const;
    void clear() { m_images.clear(); }

private:
    AttachmentImageCache();
    QCache<QString, QImage> m_images; // cost: bytes
};

inline AttachmentImageCache &attachmentImageCache()
{
    return AttachmentImageCache::shared();
}

} // namespace vesko
