// Draws the mascot's clips and posters and encodes them with ffmpeg:
//
//   vesko-mascot-clips <output folder> [<stamp text>]
//
// writes vesko-<state>.mp4 and vesko-<state>-poster.png for each state, and, when a stamp is
// given, "drawing.stamp" holding it (the build compares it with the drawing's sources to tell
// whether the committed clips are current).
#include "mascot_drawing.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <cstdio>

using namespace vesko::mascot;

namespace {

// Returns the exit code, so main can report and leave in one statement.
int fail(const QString &message)
{
    std::fprintf(stderr, "vesko-mascot-clips: %s\n", qPrintable(message));
    return 1;
}

} // namespace

int main(int argc, char **argv)
{
    // Drawing shapes into a QImage needs no GUI application; drawing text would.
    QCoreApplication application(argc, argv);
    const QStringList arguments = application.arguments();
    // The program's own name is the first argument, so an output folder makes two.
    if (arguments.size() < 2)
        return fail(QStringLiteral("usage: vesko-mascot-clips <output folder> [<stamp>]"));
    const QDir output(arguments.at(1));
    if (!QDir().mkpath(output.absolutePath()))
        return fail(QStringLiteral("cannot make ") + output.absolutePath());

    for (const StateClip &clip : kClips) {
        const QString state = QString::fromLatin1(clip.name);
        // A fresh folder per clip keeps the frames of a longer clip out of a shorter one: idle has
        // 72, working 36. It is removed when the iteration ends, so ffmpeg has to finish before
        // then.
        QTemporaryDir frames;
        if (!frames.isValid())
            return fail(QStringLiteral("no temporary folder"));
        for (int frame = 0; frame < clip.frames; ++frame) {
            const QImage image = drawFrame(state, frame, clip.frames);
            // Padded to three digits to match the pattern ffmpeg is given below: frame 7 becomes
            // frame-007.png.
            const QString name = QStringLiteral("frame-%1.png").arg(frame, 3, 10, QLatin1Char('0'));
            if (!image.save(frames.filePath(name)))
                return fail(QStringLiteral("cannot write ") + name);
            // The poster is the clip's first frame, so a still shown before playback matches where
            // the clip begins.
            if (frame == 0
                && !image.save(output.filePath(QStringLiteral("vesko-%1-poster.png").arg(state))))
                return fail(QStringLiteral("cannot write the poster of ") + state);
        }
        // One thread: the same drawing always encodes to the same bytes.
        QProcess ffmpeg;
        ffmpeg.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        // -y overwrites clips from an earlier run instead of asking. yuv420p halves the colour
        // planes, which needs even sides, as 160 is. -map_metadata -1 and +bitexact keep out
        // metadata that could differ between runs, and +faststart moves the index to the front so
        // playback can begin before the whole file has loaded.
        ffmpeg.start(QStringLiteral("ffmpeg"),
                     { QStringLiteral("-y"),
                       QStringLiteral("-loglevel"),
                       QStringLiteral("error"),
                       QStringLiteral("-framerate"),
                       QString::number(kFramesPerSecond),
                       QStringLiteral("-i"),
                       frames.filePath(QStringLiteral("frame-%03d.png")),
                       QStringLiteral("-c:v"),
                       QStringLiteral("libx264"),
                       QStringLiteral("-preset"),
                       QStringLiteral("veryslow"),
                       QStringLiteral("-crf"),
                       QStringLiteral("24"),
                       QStringLiteral("-pix_fmt"),
                       QStringLiteral("yuv420p"),
                       QStringLiteral("-threads"),
                       QStringLiteral("1"),
                       QStringLiteral("-movflags"),
                       QStringLiteral("+faststart"),
                       QStringLiteral("-an"),
                       QStringLiteral("-map_metadata"),
                       QStringLiteral("-1"),
                       QStringLiteral("-fflags"),
                       QStringLiteral("+bitexact"),
                       output.filePath(QStringLiteral("vesko-%1.mp4").arg(state)) });
        // waitForFinished also returns false when ffmpeg could not be started, or after two
        // minutes. The exit code is meaningful only after a normal exit, hence the order of the
        // tests.
        if (!ffmpeg.waitForFinished(120000) || ffmpeg.exitStatus() != QProcess::NormalExit
            || ffmpeg.exitCode() != 0)
            return fail(QStringLiteral("ffmpeg failed for ") + state);
        std::printf("%s: %d frames\n", clip.name, clip.frames);
    }

    // Written last, so a run that fails on a clip leaves an earlier stamp as it was.
    if (arguments.size() > 2) {
        QFile stamp(output.filePath(QStringLiteral("drawing.stamp")));
        if (!stamp.open(QIODevice::WriteOnly | QIODevice::Truncate)
            || stamp.write(arguments.at(2).toUtf8() + '\n') < 0)
            return fail(QStringLiteral("cannot write the stamp"));
    }
    return 0;
}
