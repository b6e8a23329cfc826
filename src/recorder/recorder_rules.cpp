/*
 * Computes the text, sizes, animation values and choices that the recorder controls show. The
 * functions keep no changing state: time comes in as an argument, and the few statics are built
 * once and then only read. Elapsed times given as doubles pass through wholeSeconds before they
 * are formatted or narrowed, and both animations take their phase from cyclePosition. chipFlowSize
 * measures the rows that makeRows builds.
 */
#include "recorder/recorder_rules.h"

#include <QFileInfo>
#include <QMimeDatabase>
#include <QTimeZone>

#include <algorithm>
#include <cmath>
#include <limits>

namespace vesko {

namespace {

// Past this the clock text only grows; it keeps the conversion to an integer defined.
constexpr double kLongestElapsed = 1e12;

// Drops the fraction, so 65.9 gives 65. NaN, either infinity and negatives give 0, because
// converting a NaN or an out-of-range double to an integer is undefined.
qint64 wholeSeconds(double seconds)
{
    if (!std::isfinite(seconds) || seconds < 0)
        return 0;
    return qint64(std::trunc(std::min(seconds, kLongestElapsed)));
}

const QDateTime &referenceDate()
{
    static const QDateTime reference(QDate(2001, 1, 1), QTime(0, 0), QTimeZone::utc());
    return reference;
}

// Where a moment lies in a repeating cycle, in [0, 1); whole milliseconds keep the start of
// each cycle exactly at 0.
double cyclePosition(const QDateTime &at, qint64 periodMs)
{
    // The remainder keeps the sign of the dividend, so a moment before the reference date gives a
    // negative one: with a period of 1600, -400 becomes 1200, position 0.75.
    qint64 ms = referenceDate().msecsTo(at) % periodMs;
    if (ms < 0)
        ms += periodMs;
    return double(ms) / double(periodMs);
}

} // namespace

int meterLitCount(double level)
{
    if (std::isnan(level) || level < 0)
        return 0;
    // Rounds to the nearest bar, halves up: 0.5 lights 6, 0.04 lights none (0.48 + 0.5 is below 1)
    // and 0.05 lights one. Levels above 1, infinity included, light all twelve.
    return int(std::floor(std::min(level, 1.0) * 12 + 0.5));
}

double secondsSinceReferenceDate(const QDateTime &at)
{
    return double(referenceDate().msecsTo(at)) / 1000.0;
}

LiveDotHalo liveDotHalo(const QDateTime &at, bool reduceMotion)
{
    // Halfway through the cycle, at 800 ms, phase is 0.5, diameter 18 and opacity 0.25. Reduced
    // motion only zeroes the opacity; phase and diameter keep moving.
    const double phase = cyclePosition(at, 1600);
    return { phase, 10 + 16 * phase, reduceMotion ? 0.0 : (1 - phase) * 0.5 };
}

QString formatElapsed(double seconds)
{
    // 3599.9 is cut to 3599 before the hour test and reads 59:59; 3725 reads 1:02:05.
    const qint64 s = wholeSeconds(seconds);
    if (s < 3600)
        return QString::asprintf("%lld:%02lld", s / 60, s % 60);
    return QString::asprintf("%lld:%02lld:%02lld", s / 3600, (s % 3600) / 60, s % 60);
}

qint64 countdownSeconds(const QDateTime &now, const QDateTime &autoStopAt)
{
    const double left = double(now.msecsTo(autoStopAt)) / 1000.0;
    // 4.2 s left shows 5 and 0.3 shows 1, so 0 appears only once the moment has come. A passed
    // deadline gives a negative number, which ends as 0.
    const double rounded = std::ceil(left);
    return rounded < 1 ? 0 : qint64(rounded);
}

QString countdownText(qint64 seconds)
{
    return QStringLiteral("Meeting ended · saving in %1s").arg(seconds);
}

bool isCompactCard(bool isRecordingCard, bool expanded, bool hasAutoStop,
                   bool systemAudioLooksBlocked)
{
    return isRecordingCard && !expanded && !hasAutoStop && !systemAudioLooksBlocked;
}

QString meetingPromptTitle(bool signedIn, const MeetingApp &app)
{
    if (!signedIn)
        return QStringLiteral("Sign in to record this meeting");
    if (app.kind == MeetingApp::Kind::Other)
        return QStringLiteral("Recording a call in ") + app.name + QStringLiteral("?");
    return QStringLiteral("Joining a meeting?");
}

QString recordingSubtitle(const std::optional<MeetingApp> &meeting)
{
    if (meeting)
        return meeting->name + QStringLiteral(" · Vesko");
    return QStringLiteral("Vesko");
}

QString menuBarIconName(MeetingRecorder::Phase phase)
{
    // Both names must be ones systemSymbolPath knows; it returns an empty outline for others.
    // Every phase but Idle counts as recording.
    return phase == MeetingRecorder::Phase::Idle ? QStringLiteral("waveform")
                                                 : QStringLiteral("record.circle.fill");
}

QString menuBarAccessibleLabel(MeetingRecorder::Phase phase)
{
    return phase == MeetingRecorder::Phase::Idle ? QStringLiteral("Vesko")
                                                 : QStringLiteral("Vesko — recording");
}

QString stopRecordingTitle(double elapsed)
{
    return QStringLiteral("Stop Recording (") + formatElapsed(elapsed) + QStringLiteral(")");
}

int recorderBoxSeconds(double elapsed)
{
    // Clamped while still 64-bit, as wholeSeconds can return up to 1e12, more than an int holds.
    return int(std::min<qint64>(wholeSeconds(elapsed), std::numeric_limits<int>::max()));
}

QString recorderBoxTime(int seconds)
{
    seconds = std::max(seconds, 0);
    return QString::asprintf("%02d:%02d", seconds / 60, seconds % 60);
}

QString recorderBoxAccessibleLabel(int seconds)
{
    seconds = std::max(seconds, 0);
    return QStringLiteral("Recording time %1 minutes %2 seconds")
        .arg(seconds / 60)
        .arg(seconds % 60);
}

QString recordingHintText(MeetingRecorder::Phase phase, MeetingRecorder::SystemAudio systemAudio)
{
    if (phase == MeetingRecorder::Phase::Idle)
        return QStringLiteral("Records your microphone and what your computer plays, so both "
                              "sides of a call are captured.");
    if (systemAudio == MeetingRecorder::SystemAudio::Unavailable)
        return QStringLiteral("Recording your microphone only. You can close this window — "
                              "recording continues.");
    return QStringLiteral("You can close this window — recording continues in the background.");
}

RecordButtonFace pulseAtCycle(double t)
{
    // The button swells to 1.05 while the ring widens to 15 and fades: at t = 0.35, scale is
    // 1.025, width 7.5 and opacity 0.2. Both branches meet at t = 0.7, so nothing jumps there. The
    // ring's return from 15 to 0 at the wrap goes unseen, since its opacity is 0 by then.
    if (t < 0.7) {
        const double c = t / 0.7;
        return { 1 + 0.05 * c, 15 * c, 0.4 * (1 - c) };
    }
    return { 1.05 - 0.05 * (t - 0.7) / 0.3, 15, 0 };
}

RecordButtonFace pulse(const QDateTime &at)
{
    return pulseAtCycle(cyclePosition(at, 1500));
}

bool isAudioMimeType(const QMimeType &type)
{
    if (!type.isValid() || type.isDefault())
        return false;
    // Playlists (M3U, PLS, ASX and their kin) are filed under audio but hold addresses of other
    // files, never a recording; text of any kind is no recording either.
    static const QStringList playlists = {
        QStringLiteral("audio/x-mpegurl"),
        QStringLiteral("audio/mpegurl"),
        QStringLiteral("audio/m3u"),
        QStringLiteral("audio/x-m3u"),
        QStringLiteral("audio/x-scpls"),
        QStringLiteral("audio/scpls"),
        QStringLiteral("audio/x-ms-asx"),
        QStringLiteral("audio/x-ms-wax"),
        QStringLiteral("audio/x-iriver-pla"),
        QStringLiteral("audio/x-mp3-playlist"),
        QStringLiteral("audio/x-amzxml"),
        QStringLiteral("application/vnd.apple.mpegurl"),
        QStringLiteral("application/xspf+xml"),
    };
    // Aliases and ancestors are checked too, since a format may show only through them that it is
    // a playlist or text. The exclusions run over the whole list first, so one such name outweighs
    // any audio/ name.
    QStringList names = type.aliases();
    names.append(type.name());
    names.append(type.allAncestors());
    for (const QString &name : std::as_const(names)) {
        if (playlists.contains(name) || name == QLatin1String("text/plain")
            || name == QLatin1String("application/xml"))
            return false;
    }
    const auto audio = [](const QString &name) {
        return name.startsWith(QLatin1String("audio/")) || name == QLatin1String("video/webm");
    };
    return std::any_of(names.cbegin(), names.cend(), audio);
}

bool isAudioFile(const QUrl &url)
{
    if (!url.isLocalFile())
        return false;
    static const QMimeDatabase database;
    // By content first (a file without an extension still counts), by name when unreadable.
    return isAudioMimeType(database.mimeTypeForFile(QFileInfo(url.toLocalFile())));
}

CreateNoteTab createNoteTabFromRaw(const QString &raw)
{
    // Any raw value other than recordAudio, an unknown one included, gives importAudio.
    return raw == QLatin1String("recordAudio") ? CreateNoteTab::recordAudio
                                               : CreateNoteTab::importAudio;
}

QString createNoteTabRaw(CreateNoteTab tab)
{
    return tab == CreateNoteTab::recordAudio ? QStringLiteral("recordAudio")
                                             : QStringLiteral("importAudio");
}

const QList<TemplateChoice> &defaultTemplateChips()
{
    static const QList<TemplateChoice> chips {
        { QStringLiteral("default-summary"), QStringLiteral("Default Summary") },
        { QStringLiteral("meeting-minutes"), QStringLiteral("Meeting Minutes") },
        { QStringLiteral("action-item-tracker"), QStringLiteral("Action Item Tracker") },
        { QStringLiteral("brainstorm-session"), QStringLiteral("Brainstorm Session") },
    };
    return chips;
}

QList<TemplateChoice> templateChips(const QString &storedId, const QString &storedName)
{
    const QList<TemplateChoice> &fixed = defaultTemplateChips();
    // A stored template among the fixed chips keeps its place and its fixed name, and storedName
    // is ignored. An unknown one goes in front under its stored name, making five chips.
    const bool known = std::any_of(fixed.cbegin(), fixed.cend(),
                                   [&](const TemplateChoice &chip) { return chip.id == storedId; });
    if (known)
        return fixed;
    QList<TemplateChoice> chips { { storedId, storedName } };
    chips += fixed;
    return chips;
}

QList<ChipFlowRow> makeRows(const QList<QSizeF> &sizes, double maxWidth, double spacing)
{
    QList<ChipFlowRow> rows;
    ChipFlowRow current;
    for (int i = 0; i < sizes.size(); ++i) {
        const QSizeF &size = sizes[i];
        const double candidate
            = current.indices.isEmpty() ? size.width() : current.width + spacing + size.width();
        // A chip wraps only if the row already holds one, so a chip wider than maxWidth gets a row
        // to itself. With widths 60, 50 and 40, maxWidth 120 and spacing 8, the second reaches 118
        // and fits; the third would reach 166 and starts row two.
        if (candidate > maxWidth && !current.indices.isEmpty()) {
            rows.append(current);
            current = {};
        }
        // Worked out again because the wrap above may have emptied the row; candidate then still
        // holds the old row's sum.
        current.width
            = current.indices.isEmpty() ? size.width() : current.width + spacing + size.width();
        current.height = std::max(current.height, size.height());
        current.indices.append(i);
    }
    if (!current.indices.isEmpty())
        rows.append(current);
    return rows;
}

QSizeF chipFlowSize(const QList<QSizeF> &sizes, std::optional<double> proposedWidth, double spacing)
{
    const double maxWidth = proposedWidth.value_or(std::numeric_limits<double>::infinity());
    const QList<ChipFlowRow> rows = makeRows(sizes, maxWidth, spacing);
    double widest = 0;
    double height = 0;
    for (const ChipFlowRow &row : rows) {
        widest = std::max(widest, row.width);
        height += row.height;
    }
    if (!rows.isEmpty())
        height += spacing * double(rows.size() - 1);
    // A finite proposal is returned as the width whatever the rows measure. Chips 60, 50 and 40
    // wide and 20 high, with spacing 8, give 120 by 48 for a proposal of 120, and 166 by 20 for
    // none.
    const bool finite = proposedWidth && std::isfinite(*proposedWidth);
    return { finite ? *proposedWidth : widest, height };
}

} // namespace vesko
