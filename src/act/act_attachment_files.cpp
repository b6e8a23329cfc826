#include "act/act_attachment_files.h"

#include "platform/app_paths.h"
#include "service/service_errors.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QImageWriter>
#include <QMimeDatabase>
#include <QPainter>
#include <QRegularExpression>
#include <QSaveFile>
#include <QTransform>
#include <QtPlugin>

#include <sys/mman.h>

// Photos from phones are often HEIC, which Debian's Qt cannot read: our own reader, linked in.
// Everything that prepares or shows an attachment goes through this file, so one import serves.
Q_IMPORT_PLUGIN(HeifImagePlugin)

namespace vesko {

using namespace Qt::StringLiterals;

QString rawValue(ActDraftAttachment::State state)
{
    switch (state) {
    case ActDraftAttachment::State::preparing:
        return u"preparing"_s;
    case ActDraftAttachment::State::uploading:
        return u"uploading"_s;
    case ActDraftAttachment::State::ready:
        return u"ready"_s;
    case ActDraftAttachment::State::failed:
        return u"failed"_s;
    }
    return u"preparing"_s;
}

namespace ActAttachmentFiles {

namespace {

// The kinds the agent reads. A type conforms when it is one of these or inherits from one (a
// Markdown file is plain text, an SVG an image).
const QStringList &readableTypes()
{
    static const QStringList types = [] {
        QStringList names { u"application/pdf"_s,  u"text/plain"_s,
                            u"text/csv"_s,         u"text/tab-separated-values"_s,
                            u"application/json"_s, u"application/xml"_s,
                            u"application/yaml"_s, u"application/x-yaml"_s,
                            u"text/calendar"_s };
        const QMimeDatabase database;
        for (const char *suffix : { "md", "markdown", "yaml", "yml", "vtt", "srt", "log", "tsv" }) {
            const QMimeType type = database.mimeTypeForFile(u"file."_s + QLatin1String(suffix),
                                                            QMimeDatabase::MatchExtension);
            if (type.isValid() && !type.isDefault() && !names.contains(type.name()))
                names.append(type.name());
        }
        return names;
    }();
    return types;
}

bool conforms(const QMimeType &type)
{
    if (!type.isValid() || type.isDefault())
        return false;
    if (type.name().startsWith("image/"_L1))
        return true;
    for (const QString &name : readableTypes()) {
        if (type.inherits(name))
            return true;
    }
    return false;
}

const QStringList &readableSuffixes()
{
    static const QStringList suffixes { u"md"_s,  u"markdown"_s, u"yaml"_s, u"yml"_s,
                                        u"vtt"_s, u"srt"_s,      u"log"_s,  u"tsv"_s };
    return suffixes;
}

bool hasReadableSuffix(const QString &path)
{
    return readableSuffixes().contains(QFileInfo(path).suffix().toLower());
}

QImage flattened(QImage image)
{
    // JPEG has no transparency: transparent parts read as white, as on the page behind them.
    if (!image.hasAlphaChannel())
        return image.convertToFormat(QImage::Format_RGB32);
    QImage opaque(image.size(), QImage::Format_RGB32);
    opaque.setDevicePixelRatio(image.devicePixelRatio());
    opaque.fill(Qt::white);
    QPainter painter(&opaque);
    painter.drawImage(0, 0, image);
    painter.end();
    return opaque;
}

QImage limited(const QImage &image, int longestSide)
{
    if (std::max(image.width(), image.height()) <= longestSide)
        return image;
    return image.scaled(longestSide, longestSide, Qt::KeepAspectRatio, Qt::SmoothTransformation);
}

} // namespace

bool isSupported(const QString &path)
{
    const QMimeDatabase database;
    if (conforms(database.mimeTypeForFile(path)))
        return true;
    // A type the database does not know for one of the text formats the agent reads.
    return hasReadableSuffix(path);
}

const QStringList &chooserPatterns()
{
    static const QStringList patterns = [] {
        const QMimeDatabase database;
        QStringList found;
        // Only plain names and "*." suffixes: a file chooser reads the others differently, and a
        // filter cannot hold spaces or brackets. A pattern that two types share counts as the
        // type a file of that name would be taken for.
        const auto add = [&](const QString &pattern) {
            static const QRegularExpression plain(u"^[^*?\\[\\]()\\s]+$"_s);
            const QString name = pattern.startsWith("*."_L1) ? u"file"_s + pattern.mid(1) : pattern;
            if (found.contains(pattern) || !plain.match(name).hasMatch()
                || !isSupported(u"/"_s + name))
                return;
            found.append(pattern);
        };
        for (const QMimeType &type : database.allMimeTypes()) {
            if (!conforms(type))
                continue;
            for (const QString &glob : type.globPatterns()) {
                add(glob);
                // Cameras and older systems name files in capitals, and some choosers match a
                // pattern's case exactly.
                if (glob.startsWith("*."_L1))
                    add(u"*."_s + glob.mid(2).toUpper());
            }
        }
        for (const QString &suffix : readableSuffixes()) {
            add(u"*."_s + suffix);
            add(u"*."_s + suffix.toUpper());
        }
        return found;
    }();
    return patterns;
}

bool isImage(const QString &path)
{
    const QMimeType type = QMimeDatabase().mimeTypeForFile(path, QMimeDatabase::MatchExtension);
    return type.isValid() && type.name().startsWith("image/"_L1);
}

qint64 fileSize(const QString &path)
{
    const QFileInfo info(path);
    return info.exists() ? std::max<qint64>(0, info.size()) : 0;
}

QString mimeType(const QString &path)
{
    const QMimeType type = QMimeDatabase().mimeTypeForFile(path, QMimeDatabase::MatchExtension);
    if (!type.isValid() || type.isDefault())
        return u"application/octet-stream"_s;
    return type.name();
}

namespace {

QSize decodingSize(QSize stored, int longestSide, const QByteArray &format)
{
    if (!stored.isValid() || std::max(stored.width(), stored.height()) <= longestSide)
        return {};
    const QSize wanted = stored.scaled(longestSide, longestSide, Qt::KeepAspectRatio);
    if (format != "jpeg")
        return wanted;
    // libjpeg decodes at n/8 of the stored size for little more than the cost of the smaller
    // picture. Asked for any other size, Qt's reader decodes at the next n/8 above it and then
    // resamples row by row, which costs more than the decoding itself; so ask for the smallest
    // n/8 size that still covers the wanted one and scale the rest here. That works only where n/8
    // of each side is whole (cameras store multiples of 8); otherwise ask for the final size.
    const int longest = std::max(stored.width(), stored.height());
    const int eighths = (8 * longestSide + longest - 1) / longest;
    if (eighths >= 8 || stored.width() * eighths % 8 != 0 || stored.height() * eighths % 8 != 0)
        return wanted;
    return QSize(stored.width() * eighths / 8, stored.height() * eighths / 8);
}

// Touching tens of megabytes of fresh memory a 4 KiB page at a time costs more than decoding a
// photo into it (a third of the time on a virtual machine), so a large decoded picture goes into
// memory the kernel may back with huge pages. Empty when that memory cannot be had: the reader
// then allocates as usual.
QImage hugePageImage(QSize size)
{
    constexpr qsizetype kHugePage = 2 * 1024 * 1024;
    if (!size.isValid())
        return {};
    const qsizetype bytesPerLine = qsizetype(size.width()) * 4;
    const qsizetype bytes = bytesPerLine * size.height();
    if (bytes < 4 * kHugePage)
        return {};
    void *memory
        = mmap(nullptr, size_t(bytes), PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (memory == MAP_FAILED)
        return {};
    madvise(memory, size_t(bytes), MADV_HUGEPAGE);
    struct Mapping
    {
        void *memory;
        size_t bytes;
    };
    return QImage(
        static_cast<uchar *>(memory), size.width(), size.height(), bytesPerLine,
        QImage::Format_RGB32,
        [](void *info) {
            auto *mapping = static_cast<Mapping *>(info);
            munmap(mapping->memory, mapping->bytes);
            delete mapping;
        },
        new Mapping { memory, size_t(bytes) });
}

// The stored picture turned as its metadata says, as Qt's reader would: mirrored first, then a
// quarter turn. Done after shrinking, on fewer pixels.
QImage upright(QImage image, QImageIOHandler::Transformations transformation)
{
    if (transformation
        & (QImageIOHandler::TransformationMirror | QImageIOHandler::TransformationFlip))
        image = std::move(image).mirrored(transformation & QImageIOHandler::TransformationMirror,
                                          transformation & QImageIOHandler::TransformationFlip);
    if (transformation & QImageIOHandler::TransformationRotate90)
        image = image.transformed(QTransform().rotate(90));
    return image;
}

} // namespace

std::optional<ActUpload> jpegUpload(const QString &path, QImage *thumbnail)
{
    QImageReader reader(path);
    reader.setAutoTransform(false);
    const QImageIOHandler::Transformations transformation = reader.transformation();
    // JPEG never decodes the whole picture when a smaller one is sent; the other readers scale
    // what they decode before it is kept.
    const QSize size = decodingSize(reader.size(), kPhotoLongestSide, reader.format());
    if (size.isValid())
        reader.setScaledSize(size);
    // The reader decodes into a picture of the right size and format instead of making its own;
    // for any other it makes its own.
    QImage image = reader.format() == "jpeg" ? hugePageImage(size) : QImage();
    if (!reader.read(&image) || image.isNull())
        return std::nullopt;
    image = flattened(upright(limited(image, kPhotoLongestSide), transformation));

    QByteArray data;
    QBuffer buffer(&data);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "jpeg");
    writer.setQuality(kPhotoQuality);
    if (!writer.write(image))
        return std::nullopt;

    QString base = QFileInfo(path).completeBaseName();
    if (base.isEmpty())
        base = u"photo"_s;
    if (thumbnail)
        *thumbnail = limited(image, kThumbnailLongestSide);
    return ActUpload { data,          base + u".jpg"_s, u"image/jpeg"_s,
                       image.width(), image.height(),   ConversationAttachment::Kind::image };
}

std::optional<QString> sizeLimitError(const ActUpload &upload)
{
    if (upload.kind == ConversationAttachment::Kind::file && upload.data.size() > kFileLimit)
        return u"Files can be up to 20 MB"_s;
    if (upload.kind == ConversationAttachment::Kind::image && upload.data.size() > kPhotoLimit)
        return u"Photos can be up to 10 MB"_s;
    return std::nullopt;
}

Prepared prepareUpload(const QString &path, bool isImage)
{
    if (isImage) {
        QImage thumbnail;
        if (std::optional<ActUpload> upload = jpegUpload(path, &thumbnail))
            return { std::move(*upload), thumbnail };
        // A picture that does not decode still goes, as the file it is.
    }
    if (fileSize(path) > kFileLimit)
        throw PrepareError(u"Files can be up to 20 MB"_s);
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw FileError(path, file.errorString());
    // One byte past the limit tells a file that grew since its size was read.
    const QByteArray data = file.read(kFileLimit + 1);
    if (file.error() != QFileDevice::NoError)
        throw FileError(path, file.errorString());
    if (data.size() > kFileLimit)
        throw PrepareError(u"Files can be up to 20 MB"_s);
    QString name = QFileInfo(path).fileName();
    if (name.isEmpty())
        name = u"file"_s;
    return { ActUpload { data, name, mimeType(path), std::nullopt, std::nullopt,
                         ConversationAttachment::Kind::file },
             QImage() };
}

} // namespace ActAttachmentFiles

namespace {

bool makePrivateFolder(const QString &path)
{
    if (!QDir().mkpath(path))
        return false;
    return QFile::setPermissions(
        path, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

} // namespace

QString saveAttachmentToTemporaryFile(const QByteArray &bytes,
                                      const ConversationAttachment &attachment)
{
    QString folderName = attachment.id;
    folderName.replace(u'/', u'_');
    if (!AppPaths::isSafeFileName(folderName))
        throw FileError(folderName, u"The attachment's id cannot name a folder."_s);
    QString name = attachment.name;
    name.replace(u'/', u'-');
    name.replace(u':', u'-');
    name.remove(QChar(0));
    // A name of blanks, or blanks before a dot, would make a file the user cannot see or find.
    name = name.trimmed();
    if (name.isEmpty() || name.startsWith(u'.'))
        name = u"attachment"_s;

    const QString base = AppPaths::temporary() + u"/vesko-act-attachments"_s;
    const QString folder = base + u'/' + folderName;
    if (!makePrivateFolder(base) || !makePrivateFolder(folder))
        throw FileError(folder, u"The folder cannot be made."_s);
    const QString path = folder + u'/' + name;
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        throw FileError(path, file.errorString());
    file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    if (file.write(bytes) != bytes.size() || !file.commit())
        throw FileError(path, file.errorString());
    QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    return path;
}

AttachmentImageCache::AttachmentImageCache()
    : m_images(64 * 1024 * 1024)
{
}

AttachmentImageCache &AttachmentImageCache::shared()
{
    static AttachmentImageCache cache;
    return cache;
}

void AttachmentImageCache::insert(const QString &attachmentId, const QImage &image)
{
    if (image.isNull())
        return;
    m_images.insert(attachmentId, new QImage(image), std::max<qsizetype>(1, image.sizeInBytes()));
}

std::optional<QImage> AttachmentImageCache::image(const QString &attachmentId) const
{
    if (const QImage *image = m_images.object(attachmentId))
        return *image;
    return std::nullopt;
}

} // namespace vesko
