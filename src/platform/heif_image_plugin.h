#pragma once

#include <QImageIOHandler>
#include <QImageIOPlugin>

// HEIF and HEIC pictures (the photos of many phones) for QImageReader, on libheif. Debian's Qt has
// no reader for them. Built as a static plugin: a target that reads them imports it with
// Q_IMPORT_PLUGIN(HeifImagePlugin).
namespace vesko {

class HeifImagePlugin : public QImageIOPlugin
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID QImageIOHandlerFactoryInterface_iid FILE "heif_image_plugin.json")

public:
    Capabilities capabilities(QIODevice *device, const QByteArray &format) const override;
    QImageIOHandler *create(QIODevice *device, const QByteArray &format) const override;
};

// Reads the primary picture of a HEIF file. libheif turns and mirrors the picture as the file
// says, so the handler reports no transformation of its own; sizes are those of the upright
// picture. A picture is refused before it is decoded when its sides are absurd or its pixels
// would pass QImageReader's allocation limit. libheif cannot decode at a smaller size, so a
// scaled read decodes whole, then scales.
class HeifImageHandler : public QImageIOHandler
{
public:
    HeifImageHandler();
    ~HeifImageHandler() override;

    bool canRead() const override;
    bool read(QImage *image) override;
    bool supportsOption(ImageOption option) const override;
    QVariant option(ImageOption option) const override;
    void setOption(ImageOption option, const QVariant &value) override;

    // Whether the first bytes of a file are a HEIF file type box with an HEVC brand.
    static bool canRead(QIODevice *device);

    // The largest side and the largest file taken at all, whatever the allocation limit.
    static constexpr int kMaxSide = 32768;
    static constexpr qint64 kMaxFileBytes = 256 * 1024 * 1024;

private:
    struct Header;
    bool readHeader() const;

    mutable Header *m_header = nullptr;
    mutable bool m_headerRead = false;
    QSize m_scaledSize;
};

} // namespace vesko
