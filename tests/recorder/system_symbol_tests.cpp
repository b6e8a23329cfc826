/*
 * Draws system symbols onto a transparent square and judges them by the alpha of the pixels, with
 * no reference images. `draw` does the painting and `inked` reduces the result to a count, so a
 * missing glyph shows up as 0. The first test covers which names have a glyph, the second the
 * shape of two of them at chosen points.
 */
#include "recorder/recorder_rules.h"
#include "recorder/system_symbol.h"

#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

using namespace vesko;

namespace {

QImage draw(const QString &name, int side = 48)
{
    QImage image(side, side, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    paintSystemSymbol(painter, name, QRectF(0, 0, side, side), Qt::black);
    painter.end();
    return image;
}

int inked(const QImage &image)
{
    // An alpha above 128 means a pixel more than half covered, so the faint edge pixels of
    // antialiasing do not count as ink.
    int count = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            count += qAlpha(image.pixel(x, y)) > 128;
    return count;
}

} // namespace

TEST(SystemSymbol, EveryTrayLookAndTheHideButtonHaveAGlyph)
{
    // What the tray shows in each recorder phase must be one the tray can draw.
    for (const auto phase :
         { MeetingRecorder::Phase::Idle, MeetingRecorder::Phase::Starting,
           MeetingRecorder::Phase::Recording, MeetingRecorder::Phase::Stopping }) {
        const QString name = menuBarIconName(phase);
        SCOPED_TRACE(name.toStdString());
        EXPECT_FALSE(systemSymbolPath(name).isEmpty());
        EXPECT_GT(inked(draw(name)), 40);
    }
    EXPECT_GT(inked(draw(QStringLiteral("eye.slash"))), 40);
    // A name close to a known one has no glyph: the path is empty, and painting such a name leaves
    // the image untouched.
    EXPECT_TRUE(systemSymbolPath(QStringLiteral("eye")).isEmpty());
    EXPECT_EQ(inked(draw(QStringLiteral("record.circle"))), 0);
}

TEST(SystemSymbol, RecordSymbolIsADotInARingAndTheOthersAreStrokes)
{
    const QImage record = draw(QStringLiteral("record.circle.fill"));
    EXPECT_GT(qAlpha(record.pixel(24, 24)), 200) << "the dot";
    // The messages use grid units of 2 pixels at this size: 12 pixels right of the centre is grid
    // 6, and 17 is grid 8.5.
    EXPECT_LT(qAlpha(record.pixel(24 + 12, 24)), 60) << "the gap between dot and ring (grid 6)";
    EXPECT_GT(qAlpha(record.pixel(24 + 17, 24)), 200) << "the ring (grid 8.5)";
    EXPECT_TRUE(isFilledSystemSymbol(QStringLiteral("record.circle.fill")));
    EXPECT_FALSE(isFilledSystemSymbol(QStringLiteral("waveform")));
    EXPECT_FALSE(isFilledSystemSymbol(QStringLiteral("eye.slash")));

    // The slash runs across the eye, whose corner is drawn and whose outside stays open.
    const QImage eye = draw(QStringLiteral("eye.slash"));
    EXPECT_GT(qAlpha(eye.pixel(14, 14)), 100) << "the slash (grid 7, 7)";
    EXPECT_GT(qAlpha(eye.pixel(5, 24)), 100) << "the eye's corner (grid 2.5, 12)";
    EXPECT_LT(qAlpha(eye.pixel(24, 4)), 60) << "above the eye (grid 12, 2)";
}
