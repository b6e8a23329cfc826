// Preparing a photo for an Act message: time and peak memory for a 12 MP JPEG, a 12 MP HEIC (made
// by libheif's encoder, read by our HEIF plugin) and a 24 MP PNG, each re-encoded as the composer
// does (orientation applied, longest side 2048, JPEG quality 82). Times are medians of several
// runs, each in a fresh process: they include the first use of the image plugins, which the app
// pays once. Each picture is made once in a
// temporary folder, then prepared in a process of its own so that the peak is the preparation's.
//
//   attachment_prepare_bench            all pictures, five runs each
//   attachment_prepare_bench <file>     one preparation of that file (used by the runs)
// Linux keeps a process's peak resident size across exec, so the pictures are drawn by a child
// too ("make"): the parent stays small and each run's peak is its own.
#include "act/act_attachment_files.h"
#include "support/heif_test_files.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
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

// One preparation in a fresh process ("cold": first use of the decoder's code and of fresh
// memory, as for the first photo a user attaches), then the same again ("warm", as for the next).
int prepareOne(const QString &path)
{
    const long before = peakKiB();
    QElapsedTimer timer;
    timer.start();
    const auto upload = ActAttachmentFiles::jpegUpload(path);
    const double cold = double(timer.nsecsElapsed()) / 1e6;
    const long peak = peakKiB();
    timer.restart();
    const auto again = ActAttachmentFiles::jpegUpload(path);
    const double warm = double(timer.nsecsElapsed()) / 1e6;
    if (!upload || !again)
        return 1;
    std::printf("%.1f %.1f %ld %ld %d %d\n", cold, warm, before, peak, *upload->width,
                *upload->height);
    return 0;
}

double median(QList<double> values)
{
    std::sort(values.begin(), values.end());
    return values.at(values.size() / 2);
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
    if (args.size() == 6 && args.at(1) == QLatin1String("make")) {
        const QImage image = picture(QSize(args.at(3).toInt(), args.at(4).toInt()));
        if (args.at(5) != QLatin1String("heic"))
            return image.save(args.at(2), args.at(5).toLatin1().constData(), 90) ? 0 : 1;
        // A phone's quality setting; x265 takes a few seconds over 12 MP.
        const QByteArray heic = test::encodeHeic(image, 1, 60);
        QFile file(args.at(2));
        return !heic.isEmpty() && file.open(QIODevice::WriteOnly) && file.write(heic) == heic.size()
            ? 0
            : 1;
    }

    QTemporaryDir dir;
    struct Case
    {
        const char *label;
        QString file;
        QSize size;
        const char *format;
    };
    const QList<Case> cases {
        { "12 MP JPEG", dir.filePath("photo.jpg"), QSize(4000, 3000), "jpeg" },
        { "12 MP HEIC", dir.filePath("photo.heic"), QSize(4032, 3024), "heic" },
        { "24 MP PNG", dir.filePath("scan.png"), QSize(6000, 4000), "png" },
    };
    const int runs
        = args.size() == 3 && args.at(1) == QLatin1String("runs") ? args.at(2).toInt() : 7;
    for (const Case &c : cases) {
        QProcess maker;
        maker.start(QCoreApplication::applicationFilePath(),
                    { QStringLiteral("make"), c.file, QString::number(c.size.width()),
                      QString::number(c.size.height()), QString::fromLatin1(c.format) });
        if (!maker.waitForFinished(300'000) || maker.exitCode() != 0) {
            std::printf("%s: could not be written\n", c.label);
            continue;
        }
        QList<double> colds;
        QList<double> warms;
        long peak = 0;
        long base = 0;
        QSize sent;
        for (int run = 0; run < runs; ++run) {
            QProcess child;
            child.start(QCoreApplication::applicationFilePath(), { c.file });
            if (!child.waitForFinished(60'000) || child.exitCode() != 0) {
                std::printf("%s: run failed\n", c.label);
                break;
            }
            double cold = 0;
            double warm = 0;
            long before = 0;
            long after = 0;
            int w = 0;
            int h = 0;
            std::sscanf(child.readAllStandardOutput().constData(), "%lf %lf %ld %ld %d %d", &cold,
                        &warm, &before, &after, &w, &h);
            colds.append(cold);
            warms.append(warm);
            peak = std::max(peak, after);
            base = before;
            sent = QSize(w, h);
        }
        if (colds.isEmpty())
            continue;
        std::printf("%s -> %d x %d JPEG, %lld runs: first in a process median %.1f ms (best %.1f, "
                    "worst %.1f), again median %.1f ms; peak RSS %.1f MiB (%.1f MiB before)\n",
                    c.label, sent.width(), sent.height(), qsizetype(colds.size()), median(colds),
                    *std::min_element(colds.begin(), colds.end()),
                    *std::max_element(colds.begin(), colds.end()), median(warms), peak / 1024.0,
                    base / 1024.0);
    }
    return 0;
}
