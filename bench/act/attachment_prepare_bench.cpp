// Preparing a photo for an Act message: time and peak memory for a 12 MP JPEG and a 24 MP PNG
// (and a 12 MP HEIC when a HEIF image plugin is installed), each re-encoded as the composer does
// (orientation applied, longest side 2048, JPEG quality 82). Each picture is made once in a
// temporary folder, then prepared in a process of its own so that the peak is the preparation's.
//
//   attachment_prepare_bench            all pictures, five runs each
//   attachment_prepare_bench <file>     one preparation of that file (used by the runs)
// Linux keeps a process's peak resident size across exec, so the pictures are drawn by a child
// too ("make"): the parent stays small and each run's peak is its own.
#include "act/act_attachment_files.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QImage>
#include <QImageWriter>
#include <QPainter>
#include <QProcess>
#include <QTemporaryDir>

#include <sys/resource.h>

#include <algorithm>
#include <cstdio>

using namespace vesko;

namespace {

long peakKiB()
{
    rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

int prepareOne(const QString &path)
{
    const long before = peakKiB();
    QElapsedTimer timer;
    timer.start();
    const auto upload = ActAttachmentFiles::jpegUpload(path);
    const double ms = double(timer.nsecsElapsed()) / 1e6;
    if (!upload)
        return 1;
    std::printf("%.1f %ld %ld %d %d\n", ms, before, peakKiB(), *upload->width, *upload->height);
    return 0;
}

QImage picture(QSize size)
{
    // Not a flat colour: a gradient with detail, so that the codecs work as on a photo.
    QImage image(size, QImage::Format_RGB32);
    QPainter painter(&image);
    QLinearGradient gradient(0, 0, size.width(), size.height());
    gradient.setColorAt(0, QColor(30, 90, 160));
    gradient.setColorAt(1, QColor(220, 180, 90));
    painter.fillRect(image.rect(), gradient);
    painter.setPen(QPen(Qt::white, 3));
    for (int x = 0; x < size.width(); x += 37)
        painter.drawLine(x, 0, size.width() - x, size.height());
    return image;
}

} // namespace

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() == 2)
        return prepareOne(args.at(1));
    if (args.size() == 6 && args.at(1) == QLatin1String("make"))
        return picture(QSize(args.at(3).toInt(), args.at(4).toInt()))
                   .save(args.at(2), args.at(5).toLatin1().constData(), 90)
            ? 0
            : 1;

    QTemporaryDir dir;
    struct Case
    {
        const char *label;
        QString file;
        QSize size;
        const char *format;
    };
    QList<Case> cases { { "12 MP JPEG", dir.filePath("photo.jpg"), QSize(4000, 3000), "jpeg" },
                        { "24 MP PNG", dir.filePath("scan.png"), QSize(6000, 4000), "png" } };
    if (QImageWriter::supportedImageFormats().contains("heic"))
        cases.append({ "12 MP HEIC", dir.filePath("photo.heic"), QSize(4000, 3000), "heic" });
    else
        std::printf("12 MP HEIC: skipped (no HEIF image plugin)\n");
    for (const Case &c : cases) {
        QProcess maker;
        maker.start(QCoreApplication::applicationFilePath(),
                    { QStringLiteral("make"), c.file, QString::number(c.size.width()),
                      QString::number(c.size.height()), QString::fromLatin1(c.format) });
        if (!maker.waitForFinished(120'000) || maker.exitCode() != 0) {
            std::printf("%s: could not be written\n", c.label);
            continue;
        }
        QList<double> times;
        long peak = 0;
        long base = 0;
        for (int run = 0; run < 5; ++run) {
            QProcess child;
            child.start(QCoreApplication::applicationFilePath(), { c.file });
            if (!child.waitForFinished(60'000) || child.exitCode() != 0) {
                std::printf("%s: run failed\n", c.label);
                break;
            }
            double ms = 0;
            long before = 0;
            long after = 0;
            int w = 0;
            int h = 0;
            std::sscanf(child.readAllStandardOutput().constData(), "%lf %ld %ld %d %d", &ms,
                        &before, &after, &w, &h);
            times.append(ms);
            peak = std::max(peak, after);
            base = before;
        }
        if (times.isEmpty())
            continue;
        std::sort(times.begin(), times.end());
        std::printf("%s: median %.1f ms (best %.1f, worst %.1f); peak RSS %.1f MiB (%.1f MiB at "
                    "start)\n",
                    c.label, times.at(times.size() / 2), times.first(), times.last(), peak / 1024.0,
                    base / 1024.0);
    }
    return 0;
}
