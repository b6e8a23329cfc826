/*
 * Checks the plain functions that turn levels, times, phases, files and template ids into what the
 * recorder's views show. Times and phases are passed in as arguments, so nothing here waits, plays
 * audio or needs a clock. Most cases are tables of input and expected result, with the limits, the
 * odd numbers and the empty inputs beside the ordinary ones.
 */
#include "recorder/recorder_rules.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTimeZone>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace vesko;
using Phase = MeetingRecorder::Phase;
using SystemAudio = MeetingRecorder::SystemAudio;

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

// Gives a moment counted from the start of 2001 in UTC, the point from which the animation cycles
// are measured, so a test can pick an exact place in a cycle. Rounding to whole milliseconds
// matters: 16.8 * 1000 may come out a hair low and would lose a millisecond if cut. Negative
// values give moments before that date.
QDateTime referencePlus(double seconds)
{
    return QDateTime(QDate(2001, 1, 1), QTime(0, 0), QTimeZone::utc())
        .addMSecs(qint64(std::llround(seconds * 1000)));
}

} // namespace

TEST(RecorderRulesTest, MeterLightsBarsByLevel)
{
    // There are 12 bars, and the level times 12 is rounded to the nearest: 0.0416 gives 0.4992 and
    // no bar, 0.0417 gives 0.5004 and one. Levels outside 0 to 1 are held to 0 or 12 bars, and NaN
    // lights none.
    const std::pair<double, int> cases[] = {
        { 0, 0 },  { 0.04, 0 }, { 0.05, 1 }, { 0.0416, 0 }, { 0.0417, 1 }, { 0.5, 6 },
        { 1, 12 }, { 1.7, 12 }, { -0.2, 0 }, { kNaN, 0 },   { kInf, 12 },  { -kInf, 0 },
    };
    for (const auto &[level, lit] : cases)
        EXPECT_EQ(meterLitCount(level), lit) << level;
}

TEST(RecorderRulesTest, FormatElapsedIsMinutesThenHours)
{
    // Fractions are cut, not rounded, so 59.9 stays 0:59 and 3599.9 doesn't turn into an hour
    // early. Hours appear from 3600 on: 45296 is 12 * 3600 + 34 * 60 + 56.
    const std::pair<double, const char *> cases[] = {
        { 0, "0:00" },
        { 7, "0:07" },
        { 59.9, "0:59" },
        { 245, "4:05" },
        { 3599, "59:59" },
        { 3599.9, "59:59" },
        { 3600, "1:00:00" },
        { 45296, "12:34:56" },
        // The wall clock stepped back, or there was no number at all: never "0:-5".
        { -5, "0:00" },
        { -0.4, "0:00" },
        { kNaN, "0:00" },
        { -kInf, "0:00" },
        { kInf, "0:00" },
    };
    for (const auto &[seconds, text] : cases)
        EXPECT_EQ(formatElapsed(seconds), QString::fromUtf8(text)) << seconds;
}

TEST(RecorderRulesTest, CountdownRoundsUpAndNeverGoesNegative)
{
    const QDateTime now = referencePlus(1000);
    // Rounding up means that 0.4 s left still reads 1, and 0 appears only once the deadline is
    // reached. A deadline already past gives 0 as well.
    const std::pair<double, qint64> cases[] = {
        { 30, 30 }, { 29.2, 30 }, { 1.0, 1 }, { 0.4, 1 }, { 0, 0 }, { -3, 0 },
    };
    for (const auto &[left, seconds] : cases)
        EXPECT_EQ(countdownSeconds(now, now.addMSecs(qint64(left * 1000))), seconds) << left;
    EXPECT_EQ(countdownText(12), QStringLiteral("Meeting ended · saving in 12s"));
}

TEST(RecorderRulesTest, CompactOnlyWhileRecordingCollapsedAndQuiet)
{
    // This is the one combination that gives the pill. The four lines after it flip one argument
    // each, so each alone is enough to bring the full card back.
    EXPECT_TRUE(isCompactCard(true, false, false, false));
    EXPECT_FALSE(isCompactCard(false, false, false, false));
    EXPECT_FALSE(isCompactCard(true, true, false, false));
    EXPECT_FALSE(isCompactCard(true, false, true, false));
    EXPECT_FALSE(isCompactCard(true, false, false, true));
}

TEST(RecorderRulesTest, PromptTitlesAndSubtitles)
{
    const MeetingApp zoom { "zoom", "Zoom", MeetingApp::Kind::App };
    const MeetingApp chrome { "chrome", "Google Chrome", MeetingApp::Kind::Browser };
    const MeetingApp other { "bundle:org.example.Talk", "<b>Talk</b>", MeetingApp::Kind::Other };
    // Being signed out comes before the kind of application. Once signed in, an app and a browser
    // share the general question, and only the third kind is named, with any markup in its name
    // passed on unchanged.
    EXPECT_EQ(meetingPromptTitle(false, zoom), QStringLiteral("Sign in to record this meeting"));
    EXPECT_EQ(meetingPromptTitle(false, other), QStringLiteral("Sign in to record this meeting"));
    EXPECT_EQ(meetingPromptTitle(true, zoom), QStringLiteral("Joining a meeting?"));
    EXPECT_EQ(meetingPromptTitle(true, chrome), QStringLiteral("Joining a meeting?"));
    EXPECT_EQ(meetingPromptTitle(true, other), QStringLiteral("Recording a call in <b>Talk</b>?"));
    EXPECT_EQ(recordingSubtitle(zoom), QStringLiteral("Zoom · Vesko"));
    EXPECT_EQ(recordingSubtitle(std::nullopt), QStringLiteral("Vesko"));
}

TEST(RecorderRulesTest, TrayLabelFollowsThePhase)
{
    // Covers the four phases. The label changes as soon as the recorder starts and stays until it
    // is idle again, so starting and stopping look the same as recording.
    const std::tuple<Phase, const char *, const char *> cases[] = {
        { Phase::Idle, "waveform", "Vesko" },
        { Phase::Starting, "record.circle.fill", "Vesko — recording" },
        { Phase::Recording, "record.circle.fill", "Vesko — recording" },
        { Phase::Stopping, "record.circle.fill", "Vesko — recording" },
    };
    for (const auto &[phase, icon, label] : cases) {
        EXPECT_EQ(menuBarIconName(phase), QString::fromUtf8(icon));
        EXPECT_EQ(menuBarAccessibleLabel(phase), QString::fromUtf8(label));
    }
    EXPECT_EQ(stopRecordingTitle(3600), QStringLiteral("Stop Recording (1:00:00)"));
    // The title follows the rule of formatElapsed, where a negative time reads 0:00.
    EXPECT_EQ(stopRecordingTitle(-2), QStringLiteral("Stop Recording (0:00)"));
}

TEST(RecorderRulesTest, RecorderBoxNeverCarriesIntoHours)
{
    // Minutes run past 59 here: 3725 s is 62 * 60 + 5 and reads 62:05, where formatElapsed would
    // go over to hours. The middle value is the whole number of seconds that recorderBoxTime
    // takes.
    const std::tuple<double, int, const char *> cases[] = {
        { 0, 0, "00:00" },  { 59.9, 59, "00:59" }, { 3600, 3600, "60:00" }, { 3725, 3725, "62:05" },
        { -5, 0, "00:00" }, { kNaN, 0, "00:00" },  { -kInf, 0, "00:00" },
    };
    for (const auto &[elapsed, seconds, text] : cases) {
        EXPECT_EQ(recorderBoxSeconds(elapsed), seconds) << elapsed;
        EXPECT_EQ(recorderBoxTime(seconds), QString::fromUtf8(text)) << elapsed;
    }
    // Infinity counts as no number and gives 0, but a finite time too large for an int is held to
    // the largest one, since converting it directly would be undefined.
    EXPECT_EQ(recorderBoxSeconds(kInf), 0);
    EXPECT_EQ(recorderBoxSeconds(1e15), std::numeric_limits<int>::max());
    EXPECT_EQ(recorderBoxAccessibleLabel(3725),
              QStringLiteral("Recording time 62 minutes 5 seconds"));
}

TEST(RecorderRulesTest, HintFollowsPhaseAndSystemAudio)
{
    const QString both = QStringLiteral(
        "Records your microphone and what your computer plays, so both sides of a call are "
        "captured.");
    const QString micOnly = QStringLiteral(
        "Recording your microphone only. You can close this window — recording continues.");
    const QString background
        = QStringLiteral("You can close this window — recording continues in the background.");
    // When idle the hint describes what would be recorded, whatever the system audio says. In the
    // other phases only Unavailable gives the text about the microphone alone; Off reads the same
    // as Capturing.
    const std::tuple<Phase, SystemAudio, QString> cases[] = {
        { Phase::Idle, SystemAudio::Unavailable, both },
        { Phase::Idle, SystemAudio::Capturing, both },
        { Phase::Starting, SystemAudio::Unavailable, micOnly },
        { Phase::Recording, SystemAudio::Unavailable, micOnly },
        { Phase::Stopping, SystemAudio::Unavailable, micOnly },
        { Phase::Recording, SystemAudio::Capturing, background },
        { Phase::Recording, SystemAudio::Off, background },
    };
    for (const auto &[phase, audio, text] : cases)
        EXPECT_EQ(recordingHintText(phase, audio), text);
}

TEST(RecorderRulesTest, PulseSwellsThenSettles)
{
    // t is the place in the cycle, from 0 up to 1; the other three are the values expected there.
    struct Case
    {
        double t, scale, ring, opacity;
    };
    // The ring grows evenly to 15 and fades from 0.4 to 0 over the first 0.7 of the cycle, so at
    // 0.35 both are halfway. The scale peaks at 1.05 at the same point and then returns to 1 over
    // the last 0.3, with 0.85 halfway back. The ring stays wide but invisible meanwhile, so its
    // jump back to 0 can't be seen.
    const Case cases[] = {
        { 0, 1, 0, 0.4 },       { 0.35, 1.025, 7.5, 0.2 }, { 0.7, 1.05, 15, 0 },
        { 0.85, 1.025, 15, 0 }, { 0.999, 1.0002, 15, 0 },
    };
    for (const Case &c : cases) {
        const RecordButtonFace face = pulseAtCycle(c.t);
        EXPECT_NEAR(face.scale, c.scale, 1e-4) << c.t;
        EXPECT_NEAR(face.ringWidth, c.ring, 1e-9) << c.t;
        EXPECT_NEAR(face.ringOpacity, c.opacity, 1e-9) << c.t;
    }
    // From the clock: 0.525 s into a 1.5 s cycle is t = 0.35, whichever cycle it is.
    const RecordButtonFace face = pulse(referencePlus(1500 * 1.5 + 0.525));
    EXPECT_NEAR(face.scale, 1.025, 1e-6);
    EXPECT_NEAR(face.ringWidth, 7.5, 1e-6);
}

TEST(RecorderRulesTest, LiveDotHaloGrowsAndFadesInStep)
{
    // 16 s is exactly ten cycles of 1.6 s, so the phase is 0; 0.8 s later it is half a cycle on.
    const LiveDotHalo start = liveDotHalo(referencePlus(16), false);
    EXPECT_NEAR(start.phase, 0, 1e-9);
    EXPECT_NEAR(start.diameter, 10, 1e-9);
    EXPECT_NEAR(start.opacity, 0.5, 1e-9);
    const LiveDotHalo middle = liveDotHalo(referencePlus(16.8), false);
    EXPECT_NEAR(middle.diameter, 18, 1e-6);
    EXPECT_NEAR(middle.opacity, 0.25, 1e-6);
    // At the same moment, passing true makes the halo invisible.
    EXPECT_EQ(liveDotHalo(referencePlus(16.8), true).opacity, 0);
    // Before the reference date the phase still lies in [0, 1).
    const LiveDotHalo before = liveDotHalo(referencePlus(-0.4), false);
    // -0.4 s is a quarter of a cycle before the start, so the phase has to wrap round to 0.75; a
    // plain remainder would give -0.25.
    EXPECT_NEAR(before.phase, 0.75, 1e-6);
}

TEST(RecorderRulesTest, AudioFilesByContentThenByName)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // Writes a file and returns its URL. The QFile closes as the function returns, so the bytes
    // are on disk before isAudioFile reads them.
    const auto write = [&](const QString &name, const QByteArray &bytes) {
        QFile file(dir.filePath(name));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return QUrl::fromLocalFile(file.fileName());
    };
    // The explicit 16 keeps the zero bytes of the header, which would otherwise end the string
    // early.
    const QByteArray wav = QByteArray("RIFF\x24\0\0\0WAVEfmt ", 16) + QByteArray(40, '\0');
    const QByteArray pdf = QByteArrayLiteral("%PDF-1.4\n%\xe2\xe3\xcf\xd3\n1 0 obj\n");
    // The write calls run while the table is built, so these files exist before the first check.
    // Content and name agree in the first row; later rows take one of the two away.
    const std::pair<QUrl, bool> cases[] = {
        { write(QStringLiteral("talk.wav"), wav), true },
        // No extension: the content says audio.
        { write(QStringLiteral("recording"), wav), true },
        { write(QStringLiteral("notes.pdf"), pdf), false },
        { write(QStringLiteral("blob.xyzunknown"), QByteArray(64, '\x01')), false },
        // Not on disk: the name decides.
        { QUrl::fromLocalFile(dir.filePath(QStringLiteral("missing.mp3"))), true },
        { QUrl::fromLocalFile(dir.filePath(QStringLiteral("clip.webm"))), true },
        { QUrl::fromLocalFile(dir.filePath(QStringLiteral("voice.ogg"))), true },
        { QUrl::fromLocalFile(dir.filePath(QStringLiteral("readme.txt"))), false },
        // Playlists are filed under audio but only name other files.
        { write(QStringLiteral("mix.m3u"), "#EXTM3U\n/home/ada/talk.mp3\n"), false },
        { write(QStringLiteral("live.m3u8"), "#EXTM3U\n#EXT-X-ENDLIST\n"), false },
        { write(QStringLiteral("radio.pls"), "[playlist]\nFile1=http://example.com/a\n"), false },
        { QUrl::fromLocalFile(dir.filePath(QStringLiteral("show.asx"))), false },
        { QUrl::fromLocalFile(dir.filePath(QStringLiteral("set.m3u"))), false },
        // Only local files are imported.
        { QUrl(QStringLiteral("https://example.com/a.mp3")), false },
        { QUrl(), false },
    };
    for (const auto &[url, audio] : cases)
        EXPECT_EQ(isAudioFile(url), audio) << url.toString().toStdString();
}

TEST(RecorderRulesTest, TabsAndTemplateChips)
{
    EXPECT_EQ(createNoteTabFromRaw(QStringLiteral("recordAudio")), CreateNoteTab::recordAudio);
    EXPECT_EQ(createNoteTabFromRaw(QStringLiteral("importAudio")), CreateNoteTab::importAudio);
    // An unknown value and a null string both fall back to the import tab, so a stale setting
    // still opens the modal on a real tab.
    EXPECT_EQ(createNoteTabFromRaw(QStringLiteral("bogus")), CreateNoteTab::importAudio);
    EXPECT_EQ(createNoteTabFromRaw(QString()), CreateNoteTab::importAudio);
    EXPECT_EQ(createNoteTabRaw(CreateNoteTab::recordAudio), QStringLiteral("recordAudio"));

    ASSERT_EQ(defaultTemplateChips().size(), 4);
    // For a standard id the name passed in is ignored and the list stays as it is, which avoids a
    // second chip for the same template.
    EXPECT_EQ(templateChips(QStringLiteral("meeting-minutes"), QStringLiteral("Whatever")),
              defaultTemplateChips());
    const QList<TemplateChoice> custom
        = templateChips(QStringLiteral("tpl-42"), QStringLiteral("Sales Call"));
    ASSERT_EQ(custom.size(), 5);
    EXPECT_EQ(custom.first(), (TemplateChoice { "tpl-42", "Sales Call" }));
    // The standard chips follow the custom one complete and in their usual order.
    EXPECT_EQ(custom.mid(1), defaultTemplateChips());
}

TEST(RecorderRulesTest, ChipFlowBreaksRowsGreedily)
{
    const QList<QSizeF> chips { { 120, 30 }, { 150, 32 }, { 140, 30 }, { 160, 30 } };
    // Chips are added while they fit, with gaps of 8: 120 + 8 + 150 + 8 + 140 is 426, and the
    // fourth would make 594, over 440, so it starts a new row. A row is as high as its tallest
    // chip, here 32.
    const QList<ChipFlowRow> rows = makeRows(chips, 440, 8);
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows[0], (ChipFlowRow { { 0, 1, 2 }, 426, 32 }));
    EXPECT_EQ(rows[1], (ChipFlowRow { { 3 }, 160, 30 }));
    // The width is the one offered, not the 426 that the widest row uses; the height is 32 + 8 +
    // 30. With no width or an infinite one everything stays in a single row of 594.
    EXPECT_EQ(chipFlowSize(chips, 440.0, 8), QSizeF(440, 70));
    EXPECT_EQ(chipFlowSize(chips, std::nullopt, 8), QSizeF(594, 32));
    EXPECT_EQ(chipFlowSize(chips, kInf, 8), QSizeF(594, 32));

    // Exactly the width still fits; a chip wider than the flow sits alone and overflows.
    EXPECT_EQ(makeRows({ { 100, 20 }, { 92, 20 } }, 200, 8).size(), 1);
    // The 500 chip can't join the first row, and nothing fits after it, so it has a row to itself.
    // Its row reports the true width of 500 and isn't cut to 200.
    const QList<ChipFlowRow> wide = makeRows({ { 50, 20 }, { 500, 24 }, { 50, 20 } }, 200, 8);
    ASSERT_EQ(wide.size(), 3);
    EXPECT_EQ(wide[1], (ChipFlowRow { { 1 }, 500, 24 }));
    // Without chips there is no row at all, rather than one empty row, and the size is zero, with
    // no gap counted.
    EXPECT_TRUE(makeRows({}, 200, 8).isEmpty());
    EXPECT_EQ(chipFlowSize({}, std::nullopt, 8), QSizeF(0, 0));
}
