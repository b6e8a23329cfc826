#include "platform/heif_image_plugin.h"

#include "platform/logging.h"

#include <QIODevice>
#include <QImage>
#include <QImageReader>
#include <QVariant>
#include <QtEndian>

#include <libheif/heif.h>

#include <memory>
#include <mutex>

VESKO_LOGGING_CATEGORY(lcHeif, "Images")

namespace vesko {

namespace {

// The brands of HEVC-coded HEIF files (stills and sequences). A file that only names the generic
// "mif1" brand is another codec's (AV1, JPEG), which this reader leaves to others.
bool isHevcBrand(const char *brand)
{
    static const char *const brands[]
        = { "heic", "heix", "heim", "heis", "hevc", "hevx", "hevm", "hevs" };
    for (const char *known : brands) {
        if (qstrncmp(brand, known, 4) == 0)
            return true;
    }
    return false;
}

void initialiseLibheif()
{
    // Reference counted by libheif; held for the life of the process.
    static std::once_flag once;
    std::call_once(once, [] { heif_init(nullptr); });
}

struct ContextDeleter
{
    void operator()(heif_context *context) const { heif_context_free(context); }
};
struct HandleDeleter
{
    void operator()(heif_image_handle *handle) const { heif_image_handle_release(handle); }
};

} // namespace

struct HeifImageHandler::Header
{
    QByteArray bytes; // libheif reads from here without a copy
    std::unique_ptr<heif_context, ContextDeleter> context;
    std::unique_ptr<heif_image_handle, HandleDeleter> handle;
    QSize size; // upright, as libheif delivers it
    bool alpha = false;
    bool premultiplied = false;

    QImage::Format format() const
    {
        if (!alpha)
            return QImage::Format_RGB888;
        return premultiplied ? QImage::Format_RGBA8888_Premultiplied : QImage::Format_RGBA8888;
    }
};

QImageIOPlugin::Capabilities HeifImagePlugin::capabilities(QIODevice *device,
                                                           const QByteArray &format) const
{
    if (format == "heic" || format == "heif")
        return CanRead;
    if (!format.isEmpty() || !device || !device->isOpen() || !device->isReadable())
        return {};
    return HeifImageHandler::canRead(device) ? Capabilities(CanRead) : Capabilities();
}

QImageIOHandler *HeifImagePlugin::create(QIODevice *device, const QByteArray &format) const
{
    auto *handler = new HeifImageHandler;
    handler->setDevice(device);
    handler->setFormat(format.isEmpty() ? QByteArrayLiteral("heic") : format);
    return handler;
}

HeifImageHandler::HeifImageHandler()
{
    initialiseLibheif();
}

HeifImageHandler::~HeifImageHandler()
{
    delete m_header;
}

bool HeifImageHandler::canRead(QIODevice *device)
{
    if (!device)
        return false;
    // The file type box comes first: its size, "ftyp", the major brand, a version, then the
    // compatible brands.
    const QByteArray head = device->peek(64);
    if (head.size() < 16 || head.mid(4, 4) != "ftyp")
        return false;
    const qsizetype boxSize
        = std::min<qsizetype>(qFromBigEndian<quint32>(head.constData()), head.size());
    if (isHevcBrand(head.constData() + 8))
        return true;
    for (qsizetype at = 16; at + 4 <= boxSize; at += 4) {
        if (isHevcBrand(head.constData() + at))
            return true;
    }
    return false;
}

bool HeifImageHandler::canRead() const
{
    if (m_header)
        return true;
    if (!canRead(device()))
        return false;
    setFormat("heic");
    return true;
}

bool HeifImageHandler::readHeader() const
{
    if (m_headerRead)
        return m_header != nullptr;
    m_headerRead = true;
    QIODevice *source = device();
    if (!source)
        return false;
    auto header = std::make_unique<Header>();
    // The whole file is read once (libheif jumps about in it); a file past the limit is no photo.
    header->bytes = source->read(kMaxFileBytes + 1);
    if (header->bytes.size() > kMaxFileBytes) {
        qCWarning(lcHeif) << "HEIF file refused: larger than" << kMaxFileBytes << "bytes";
        return false;
    }
    header->context.reset(heif_context_alloc());
    heif_error error = heif_context_read_from_memory_without_copy(
        header->context.get(), header->bytes.constData(), size_t(header->bytes.size()), nullptr);
    if (error.code != heif_error_Ok) {
        qCWarning(lcHeif) << "HEIF file unreadable:" << error.message;
        return false;
    }
    heif_image_handle *handle = nullptr;
    error = heif_context_get_primary_image_handle(header->context.get(), &handle);
    if (error.code != heif_error_Ok) {
        qCWarning(lcHeif) << "HEIF file has no picture:" << error.message;
        return false;
    }
    header->handle.reset(handle);
    header->size = QSize(heif_image_handle_get_width(handle), heif_image_handle_get_height(handle));
    header->alpha = heif_image_handle_has_alpha_channel(handle) != 0;
    header->premultiplied = heif_image_handle_is_premultiplied_alpha(handle) != 0;
    if (header->size.width() <= 0 || header->size.height() <= 0 || header->size.width() > kMaxSide
        || header->size.height() > kMaxSide) {
        qCWarning(lcHeif) << "HEIF picture refused: its size is" << header->size;
        return false;
    }
    m_header = header.release();
    return true;
}

bool HeifImageHandler::read(QImage *image)
{
    if (!readHeader())
        return false;
    const Header &header = *m_header;

    // libheif allocates the decoded picture itself, so the reader's limit is checked here, before
    // decoding: four bytes a pixel covers the decoder's planes and the interleaved copy alike.
    const int limitMiB = QImageReader::allocationLimit();
    const qint64 bytes = qint64(header.size.width()) * header.size.height() * 4;
    if (limitMiB > 0 && bytes / (1024 * 1024) > limitMiB) {
        qCWarning(lcHeif) << "HEIF picture refused: decoding" << header.size
                          << "passes the allocation limit of" << limitMiB << "MiB";
        return false;
    }

    std::unique_ptr<heif_decoding_options, decltype(&heif_decoding_options_free)> options(
        heif_decoding_options_alloc(), &heif_decoding_options_free);
    options->convert_hdr_to_8bit = 1;
    heif_image *decoded = nullptr;
    const heif_error error = heif_decode_image(
        header.handle.get(), &decoded, heif_colorspace_RGB,
        header.alpha ? heif_chroma_interleaved_RGBA : heif_chroma_interleaved_RGB, options.get());
    if (error.code != heif_error_Ok || !decoded) {
        qCWarning(lcHeif) << "HEIF picture could not be decoded:" << error.message;
        if (decoded)
            heif_image_release(decoded);
        return false;
    }
    int stride = 0;
    const uint8_t *pixels
        = heif_image_get_plane_readonly(decoded, heif_channel_interleaved, &stride);
    const int width = heif_image_get_width(decoded, heif_channel_interleaved);
    const int height = heif_image_get_height(decoded, heif_channel_interleaved);
    if (!pixels || width <= 0 || height <= 0) {
        heif_image_release(decoded);
        return false;
    }
    // The decoded pixels are used where libheif put them; the image releases them when it goes.
    QImage wrapped(
        pixels, width, height, stride, header.format(),
        [](void *picture) { heif_image_release(static_cast<heif_image *>(picture)); }, decoded);
    if (m_scaledSize.isValid() && !m_scaledSize.isEmpty() && m_scaledSize != wrapped.size())
        *image = wrapped.scaled(m_scaledSize, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    else
        *image = wrapped;
    return !image->isNull();
}

bool HeifImageHandler::supportsOption(ImageOption option) const
{
    return option == Size || option == ScaledSize || option == ImageFormat
        || option == ImageTransformation;
}

QVariant HeifImageHandler::option(ImageOption option) const
{
    switch (option) {
    case Size:
        return readHeader() ? QVariant(m_header->size) : QVariant();
    case ImageFormat:
        return readHeader() ? QVariant(m_header->format()) : QVariant();
    case ScaledSize:
        return m_scaledSize;
    case ImageTransformation:
        // Already applied by libheif.
        return int(TransformationNone);
    default:
        return {};
    }
}

void HeifImageHandler::setOption(ImageOption option, const QVariant &value)
{
    if (option == ScaledSize)
        m_scaledSize = value.toSize();
}

} // namespace vesko
