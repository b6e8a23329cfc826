#include "act/act_attachment_files.h"
#include "act/act_attachment_image.h"
#include "support/heif_test_files.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QImageWriter>
#include <QPainter>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace vesko::test {

using namespace Qt::StringLiterals;

TEST(ActAttachmentImage, ReceivedPhotosDecodeAtTheirShownSizeAndNeverAsVectors)
{
    QImage big(1200, 800, QImage::Format_RGB32);
    big.fill(Qt::red);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    ASSERT_TRUE(big.save(&buffer, "PNG"));
    const QImage shown = ActAttachmentImage::decode(png, 520);
    EXPECT_EQ(shown.size(), QSize(520, 346));

    const QByteArray svg = "<svg xmlns='http://www.w3.org/2000/svg' width='10' height='10'>"
                           "<rect width='10' height='10'/></svg>";
    EXPECT_TRUE(ActAttachmentImage::decode(svg, 520).isNull());
    EXPECT_TRUE(ActAttachmentImage::decode("not a picture", 520).isNull());
}

namespace {

// A JPEG whose EXIF data says the camera was turned (orientation 6: the picture is stored
// lying on its side and shows upright after a quarter turn clockwise).
QByteArray jpegOf(const QImage &image)
{
    QByteArray jpeg;
    QBuffer buffer(&jpeg);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPEG", 95);
    return jpeg;
}

// The JPEG with an EXIF orientation put in front of its first segment.
QByteArray withOrientation(const QByteArray &jpeg, int orientation)
{
    const QByteArray entry
        = QByteArray("\x01\x12\0\x03\0\0\0\x01\0", 9) + char(orientation) + QByteArray(2, '\0');
    const QByteArray tiff = QByteArray("MM\0\x2A\0\0\0\x08", 8) + QByteArray("\0\x01", 2) + entry
        + QByteArray(4, '\0');
    const QByteArray payload = QByteArray("Exif\0\0", 6) + tiff;
    QByteArray segment("\xFF\xE1", 2);
    const int length = int(payload.size()) + 2;
    segment.append(char(length >> 8)).append(char(length & 0xFF)).append(payload);
    return jpeg.left(2) + segment + jpeg.mid(2);
}

QByteArray rotatedJpeg(QSize stored)
{
    QImage image(stored, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter(&image).fillRect(0, 0, stored.width() / 4, stored.height(), Qt::black);
    return withOrientation(jpegOf(image), 6);
}

} // namespace

TEST(ActAttachmentImage, APhotoTakenTurnedGoesUpright)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(u"IMG_0042.JPG"_s);
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(rotatedJpeg(QSize(400, 300)));
    file.close();

    const std::optional<ActUpload> upload = ActAttachmentFiles::jpegUpload(path);
    ASSERT_TRUE(upload);
    EXPECT_EQ(upload->filename, u"IMG_0042.jpg"_s);
    EXPECT_EQ(upload->width, 300);
    EXPECT_EQ(upload->height, 400);
    QImage sent;
    ASSERT_TRUE(sent.loadFromData(upload->data, "JPEG"));
    // The black band stored at the left edge shows at the top once upright.
    EXPECT_LT(qGray(sent.pixel(150, 20)), 60);
    EXPECT_GT(qGray(sent.pixel(150, 380)), 200);

    // A received photo is shown upright as well.
    EXPECT_EQ(ActAttachmentImage::decode(rotatedJpeg(QSize(400, 300)), 1000).size(),
              QSize(300, 400));
}

TEST(ActAttachmentImage, EveryOrientationComesOutAsTheSystemReaderTurnsIt)
{
    // Four coloured quarters tell every turn and mirror apart; the picture is large enough to be
    // shrunk while it is decoded, so the turn is applied to the smaller picture.
    QImage stored(2400, 1600, QImage::Format_RGB32);
    QPainter painter(&stored);
    painter.fillRect(0, 0, 1200, 800, Qt::red);
    painter.fillRect(1200, 0, 1200, 800, Qt::green);
    painter.fillRect(0, 800, 1200, 800, Qt::blue);
    painter.fillRect(1200, 800, 1200, 800, Qt::yellow);
    painter.end();
    const QByteArray jpeg = jpegOf(stored);
    QTemporaryDir dir;
    for (int orientation = 1; orientation <= 8; ++orientation) {
        const QString path = dir.filePath(u"turned-%1.jpg"_s.arg(orientation));
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(withOrientation(jpeg, orientation));
        file.close();

        QImageReader reference(path);
        reference.setAutoTransform(true);
        const QImage expected = reference.read();
        ASSERT_FALSE(expected.isNull()) << orientation;

        const std::optional<ActUpload> upload = ActAttachmentFiles::jpegUpload(path);
        ASSERT_TRUE(upload) << orientation;
        QImage sent;
        ASSERT_TRUE(sent.loadFromData(upload->data, "JPEG")) << orientation;
        const QSize upright = expected.size().scaled(2048, 2048, Qt::KeepAspectRatio);
        ASSERT_EQ(sent.size(), upright) << orientation;
        EXPECT_EQ(QSize(*upload->width, *upload->height), upright) << orientation;
        for (const QPointF corner :
             { QPointF(0.1, 0.1), QPointF(0.9, 0.1), QPointF(0.1, 0.9), QPointF(0.9, 0.9) }) {
            const QColor want = expected.pixelColor(int(corner.x() * expected.width()),
                                                    int(corner.y() * expected.height()));
            const QColor got
                = sent.pixelColor(int(corner.x() * sent.width()), int(corner.y() * sent.height()));
            EXPECT_LT(std::abs(want.red() - got.red()) + std::abs(want.green() - got.green())
                          + std::abs(want.blue() - got.blue()),
                      60)
                << "orientation " << orientation << " at " << corner.x() << "," << corner.y();
        }
    }
}

TEST(ActAttachmentImage, TransparentPartsOfAPhotoTurnWhiteSoDarkTextStaysReadable)
{
    QTemporaryDir dir;
    QImage image(200, 100, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter(&image).fillRect(20, 20, 40, 40, Qt::black);
    const QString path = dir.filePath(u"logo.png"_s);
    ASSERT_TRUE(image.save(path, "PNG"));
    const std::optional<ActUpload> upload = ActAttachmentFiles::jpegUpload(path);
    ASSERT_TRUE(upload);
    QImage sent;
    ASSERT_TRUE(sent.loadFromData(upload->data, "JPEG"));
    EXPECT_GT(qGray(sent.pixel(150, 50)), 240);
    EXPECT_LT(qGray(sent.pixel(40, 40)), 20);
}

TEST(ActAttachmentImage, WebPPhotosArePreparedLikeAnyOther)
{
    // The bootstrap installs Qt's WebP plugin; without it users' WebP photos are refused.
    ASSERT_TRUE(QImageWriter::supportedImageFormats().contains("webp"))
        << "Qt's WebP image plugin is missing (Debian: qt6-image-formats-plugins)";
    QTemporaryDir dir;
    QImage image(3000, 1000, QImage::Format_RGB32);
    image.fill(Qt::blue);
    const QString path = dir.filePath(u"wide.webp"_s);
    ASSERT_TRUE(image.save(path, "WEBP"));
    EXPECT_TRUE(ActAttachmentFiles::isSupported(path));
    const std::optional<ActUpload> upload = ActAttachmentFiles::jpegUpload(path);
    ASSERT_TRUE(upload);
    EXPECT_EQ(upload->filename, u"wide.jpg"_s);
    EXPECT_EQ(QSize(*upload->width, *upload->height), QSize(2048, 682));
}

namespace {

// A white picture with a black band down its left quarter, as a JPEG.
QByteArray bandedJpeg(QSize size)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter(&image).fillRect(0, 0, size.width() / 4, size.height(), Qt::black);
    QByteArray jpeg;
    QBuffer buffer(&jpeg);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPEG", 90);
    return jpeg;
}

} // namespace

TEST(ActAttachmentImage, LargePhotosComeDownToTheLongestSideUprightAndInProportion)
{
    QImage banded(2400, 1200, QImage::Format_RGB32);
    banded.fill(Qt::white);
    QPainter(&banded).fillRect(0, 0, 600, 1200, Qt::black);
    const QByteArray heic = encodeHeic(banded, 6);
    ASSERT_FALSE(heic.isEmpty()) << "libheif has no HEVC encoder here";
    struct Case
    {
        const char *name;
        QByteArray bytes;
        QSize sent;
        bool bandOnTop; // turned a quarter clockwise, else as stored (band at the left)
    };
    const Case cases[] = {
        { "camera.jpg", bandedJpeg(QSize(4000, 3000)), QSize(2048, 1536), false },
        { "turned.jpg", rotatedJpeg(QSize(2400, 1600)), QSize(1365, 2048), true },
        // Sides that are no multiple of 8 cannot be decoded at an exact fraction.
        { "odd.jpg", bandedJpeg(QSize(2050, 1001)), QSize(2048, 1000), false },
        { "IMG_0042.HEIC", heic, QSize(1024, 2048), true },
    };
    QTemporaryDir dir;
    for (const Case &c : cases) {
        const QString path = dir.filePath(QString::fromLatin1(c.name));
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(c.bytes);
        file.close();
        EXPECT_TRUE(ActAttachmentFiles::isSupported(path)) << c.name;

        const std::optional<ActUpload> upload = ActAttachmentFiles::jpegUpload(path);
        ASSERT_TRUE(upload) << c.name;
        EXPECT_EQ(upload->filename, QFileInfo(path).completeBaseName() + u".jpg"_s);
        EXPECT_EQ(upload->mimeType, u"image/jpeg"_s);
        EXPECT_EQ(QSize(*upload->width, *upload->height), c.sent) << c.name;
        QImage sent;
        ASSERT_TRUE(sent.loadFromData(upload->data, "JPEG")) << c.name;
        ASSERT_EQ(sent.size(), c.sent) << c.name;
        const int w = sent.width();
        const int h = sent.height();
        const QPoint dark = c.bandOnTop ? QPoint(w / 2, h / 16) : QPoint(w / 16, h / 2);
        const QPoint light = c.bandOnTop ? QPoint(w / 2, h - h / 16) : QPoint(w - w / 16, h / 2);
        EXPECT_LT(qGray(sent.pixel(dark)), 60) << c.name;
        EXPECT_GT(qGray(sent.pixel(light)), 200) << c.name;
    }

    // A received HEIC photo is shown upright, decoded no larger than it is shown.
    const QImage shown = ActAttachmentImage::decode(heic, 512);
    ASSERT_EQ(shown.size(), QSize(256, 512));
    EXPECT_LT(qGray(shown.pixel(128, 20)), 60);
    EXPECT_GT(qGray(shown.pixel(128, 490)), 200);
}

} // namespace vesko::test
