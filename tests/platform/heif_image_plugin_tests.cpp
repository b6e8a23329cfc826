#include "platform/heif_image_plugin.h"
#include "support/heif_test_files.h"

#include <QBuffer>
#include <QFile>
#include <QImageReader>
#include <QPainter>
#include <QTemporaryDir>
#include <QtEndian>
#include <QtPlugin>

#include <gtest/gtest.h>

Q_IMPORT_PLUGIN(HeifImagePlugin)

using namespace vesko;
using namespace vesko::test;

namespace {

// Four quarters of plain colours: lossy coding keeps them recognisable at their centres.
QImage quarters(QSize size)
{
    QImage image(size, QImage::Format_RGB32);
    QPainter painter(&image);
    const int w = size.width() / 2;
    const int h = size.height() / 2;
    painter.fillRect(0, 0, w, h, Qt::red);
    painter.fillRect(w, 0, size.width() - w, h, Qt::green);
    painter.fillRect(0, h, w, size.height() - h, Qt::blue);
    painter.fillRect(w, h, size.width() - w, size.height() - h, Qt::white);
    return image;
}

// A white picture with a black band down its left quarter, to tell which way it was turned.
QImage leftBand(QSize size)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter(&image).fillRect(0, 0, size.width() / 4, size.height(), Qt::black);
    return image;
}

bool near(QRgb actual, QColor expected)
{
    constexpr int tolerance = 40;
    return std::abs(qRed(actual) - expected.red()) <= tolerance
        && std::abs(qGreen(actual) - expected.green()) <= tolerance
        && std::abs(qBlue(actual) - expected.blue()) <= tolerance;
}

QImage readHeif(const QByteArray &bytes, QSize scaledTo = QSize(),
                QImageReader::ImageReaderError *error = nullptr)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    reader.setAutoTransform(true);
    if (scaledTo.isValid())
        reader.setScaledSize(scaledTo);
    QImage image = reader.read();
    if (error)
        *error = reader.error();
    return image;
}

class HeifImagePluginTest : public testing::Test
{
protected:
    void SetUp() override
    {
        m_photo = encodeHeic(quarters(QSize(96, 64)));
        if (m_photo.isEmpty())
            GTEST_SKIP() << "libheif has no HEVC encoder here";
    }
    QByteArray m_photo;
};

TEST_F(HeifImagePluginTest, AFileIsFoundByItsNameOrItsBytesAndDecodesToItsColours)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(u"IMG_0001.HEIC"_qs);
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(m_photo);
    file.close();

    QImageReader byName(path);
    EXPECT_EQ(byName.format(), "heic");
    EXPECT_EQ(byName.size(), QSize(96, 64));
    EXPECT_EQ(byName.transformation(), QImageIOHandler::TransformationNone);
    const QImage fromFile = byName.read();
    const QImage fromBytes = readHeif(m_photo); // no name: found by the file type box
    for (const QImage &image : { fromFile, fromBytes }) {
        ASSERT_EQ(image.size(), QSize(96, 64)) << qPrintable(byName.errorString());
        EXPECT_FALSE(image.hasAlphaChannel());
        EXPECT_TRUE(near(image.pixel(24, 16), Qt::red));
        EXPECT_TRUE(near(image.pixel(72, 16), Qt::green));
        EXPECT_TRUE(near(image.pixel(24, 48), Qt::blue));
        EXPECT_TRUE(near(image.pixel(72, 48), Qt::white));
    }
    EXPECT_TRUE(QImageReader::supportedImageFormats().contains("heic"));
    EXPECT_TRUE(QImageReader::supportedMimeTypes().contains("image/heif"));

    // Other formats still go to their own readers.
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    ASSERT_TRUE(quarters(QSize(8, 8)).save(&buffer, "PNG"));
    buffer.close();
    buffer.open(QIODevice::ReadOnly);
    EXPECT_EQ(QImageReader(&buffer).format(), "png");
}

TEST_F(HeifImagePluginTest, ThePictureComesUprightWhateverTheFileSaysOfItsTurn)
{
    struct Case
    {
        int orientation;
        QSize upright;
        QPoint black; // inside the band once upright
        QPoint white;
    };
    // Stored 64 × 48 with the band at the left.
    const Case cases[] = {
        { 1, { 64, 48 }, { 4, 24 }, { 60, 24 } },
        { 3, { 64, 48 }, { 60, 24 }, { 4, 24 } }, // half a turn: band at the right
        { 6, { 48, 64 }, { 24, 4 }, { 24, 60 } }, // quarter clockwise: band at the top
        { 8, { 48, 64 }, { 24, 60 }, { 24, 4 } }, // quarter anticlockwise: band at the bottom
    };
    for (const Case &c : cases) {
        const QByteArray bytes = encodeHeic(leftBand(QSize(64, 48)), c.orientation);
        ASSERT_FALSE(bytes.isEmpty());
        for (bool autoTransform : { true, false }) {
            QBuffer buffer;
            buffer.setData(bytes);
            buffer.open(QIODevice::ReadOnly);
            QImageReader reader(&buffer);
            reader.setAutoTransform(autoTransform);
            EXPECT_EQ(reader.size(), c.upright) << c.orientation;
            // libheif has turned it already: a second turn by Qt would undo the first.
            EXPECT_EQ(reader.transformation(), QImageIOHandler::TransformationNone);
            const QImage image = reader.read();
            ASSERT_EQ(image.size(), c.upright) << c.orientation;
            EXPECT_LT(qGray(image.pixel(c.black)), 60) << c.orientation << autoTransform;
            EXPECT_GT(qGray(image.pixel(c.white)), 200) << c.orientation << autoTransform;
        }
    }
}

TEST_F(HeifImagePluginTest, AScaledReadKeepsTheColoursAndTransparencyIsKept)
{
    const QImage half = readHeif(m_photo, QSize(48, 32));
    ASSERT_EQ(half.size(), QSize(48, 32));
    EXPECT_TRUE(near(half.pixel(12, 8), Qt::red));
    EXPECT_TRUE(near(half.pixel(36, 24), Qt::white));

    QImage clear(64, 64, QImage::Format_ARGB32);
    clear.fill(Qt::transparent);
    QPainter(&clear).fillRect(0, 0, 32, 64, Qt::black);
    const QImage clearRead = readHeif(encodeHeic(clear));
    ASSERT_EQ(clearRead.size(), QSize(64, 64));
    ASSERT_TRUE(clearRead.hasAlphaChannel());
    EXPECT_GT(qAlpha(clearRead.pixel(8, 32)), 230);
    EXPECT_LT(qAlpha(clearRead.pixel(56, 32)), 25);
}

TEST_F(HeifImagePluginTest, ACutOrDamagedFileIsAnErrorNotAPicture)
{
    const qsizetype size = m_photo.size();
    const struct
    {
        const char *tag;
        QByteArray bytes;
    } cases[] = {
        { "file type box only", m_photo.left(32) },
        { "cut in the boxes", m_photo.left(200) },
        { "cut in the picture data", m_photo.left(size * 3 / 4) },
        { "second half zeroed", m_photo.left(size / 2) + QByteArray(size - size / 2, '\0') },
    };
    for (const auto &c : cases) {
        QImageReader::ImageReaderError error = QImageReader::UnknownError;
        const QImage image = readHeif(c.bytes, QSize(), &error);
        // A half-decoded picture would be sent as if it were the photo.
        EXPECT_TRUE(image.isNull()) << c.tag;
        EXPECT_NE(error, QImageReader::UnknownError) << c.tag;
    }
}

TEST_F(HeifImagePluginTest, AbsurdSidesAndPicturesPastTheAllocationLimitAreNotDecoded)
{
    // The stored size ("ispe": version and flags, then width and height) claims a huge picture.
    const auto claiming = [this](quint32 width, quint32 height) {
        QByteArray bytes = m_photo;
        const qsizetype at = bytes.indexOf("ispe");
        Q_ASSERT(at > 0);
        qToBigEndian(width, bytes.data() + at + 8);
        qToBigEndian(height, bytes.data() + at + 12);
        return bytes;
    };
    for (const QByteArray &bytes : { claiming(100'000, 64), claiming(30'000, 30'000) }) {
        QImageReader::ImageReaderError error = QImageReader::UnknownError;
        EXPECT_TRUE(readHeif(bytes, QSize(), &error).isNull());
        EXPECT_NE(error, QImageReader::UnknownError);
    }

    const QByteArray large = encodeHeic(quarters(QSize(1024, 768)), 1, 30);
    const int limit = QImageReader::allocationLimit();
    QImageReader::setAllocationLimit(2); // MiB; the picture needs 3
    EXPECT_TRUE(readHeif(large).isNull());
    QImageReader::setAllocationLimit(limit);
    EXPECT_EQ(readHeif(large).size(), QSize(1024, 768));
}

} // namespace
