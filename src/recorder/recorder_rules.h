#pragma once

#include "model/records.h"
#include "recording/meeting_app.h"
#include "recording/meeting_recorder.h"

#include <QDateTime>
#include <QList>
#include <QMimeType>
#include <QSizeF>
#include <QString>
#include <QUrl>

#include <optional>

namespace vesko {

// The pure rules of the recorder controls: the floating card, the tray menu and the new-note
// modal. Views and models call these; the tests drive them through tables.

// Lit bars of a twelve-bar level meter for a level nominally 0...1.
int meterLitCount(double level);

// Seconds since 1 January 2001, 00:00 UTC: the clock every pulsing dot and button keys its phase
// to, so that all of them on screen move in step.
double secondsSinceReferenceDate(const QDateTime &at);

// The live dot's halo at a moment: it grows from 10 to 26 points over 1.6 s while it fades out.
struct LiveDotHalo
{
    double phase = 0; // 0...1
    double diameter = 10;
    double opacity = 0;
};
LiveDotHalo liveDotHalo(const QDateTime &at, bool reduceMotion);

// Clock text of a recording's elapsed seconds: "m:ss" below an hour, "h:mm:ss" from then on.
// A negative or non-finite value (the wall clock stepped back, no start) reads 0:00.
QString formatElapsed(double seconds);

// Whole seconds left until the auto-stop, rounded up; never below 0.
qint64 countdownSeconds(const QDateTime &now, const QDateTime &autoStopAt);
QString countdownText(qint64 seconds);

// The card shows as the small pill only while recording, collapsed, and with nothing to tell.
bool isCompactCard(bool isRecordingCard, bool expanded, bool hasAutoStop,
                   bool systemAudioLooksBlocked);

QString meetingPromptTitle(bool signedIn, const MeetingApp &app);
QString recordingSubtitle(const std::optional<MeetingApp> &meeting);

// The tray's label and menu.
QString menuBarIconName(MeetingRecorder::Phase phase);
QString menuBarAccessibleLabel(MeetingRecorder::Phase phase);
QString stopRecordingTitle(double elapsed);

// The new-note modal's recorder box: whole seconds (toward zero; 0 for a negative or non-finite
// elapsed time), shown "mm:ss" with the minutes never carried into hours.
int recorderBoxSeconds(double elapsed);
QString recorderBoxTime(int seconds);
QString recorderBoxAccessibleLabel(int seconds);
QString recordingHintText(MeetingRecorder::Phase phase, MeetingRecorder::SystemAudio systemAudio);

// The record button's animated face at a moment (1.5 s cycle): swell and halo, then settle.
struct RecordButtonFace
{
    double scale = 1;
    double ringWidth = 0;
    double ringOpacity = 0;
};
RecordButtonFace pulse(const QDateTime &at);
// The same for a point t in [0, 1) of the cycle.
RecordButtonFace pulseAtCycle(double t);

// Audio for the import: audio/* in the MIME database (by content, else by name), plus
// video/webm, which the drop zone names, but no playlist and nothing textual. Only local files
// count.
bool isAudioMimeType(const QMimeType &type);
bool isAudioFile(const QUrl &url);

// The summary templates offered as chips.
enum class CreateNoteTab { importAudio, recordAudio };
CreateNoteTab createNoteTabFromRaw(const QString &raw);
QString createNoteTabRaw(CreateNoteTab tab);
const QList<TemplateChoice> &defaultTemplateChips();
QList<TemplateChoice> templateChips(const QString &storedId, const QString &storedName);

// The chip flow's greedy rows.
struct ChipFlowRow
{
    QList<int> indices;
    double width = 0;
    double height = 0;
    friend bool operator==(const ChipFlowRow &, const ChipFlowRow &) = default;
};
QList<ChipFlowRow> makeRows(const QList<QSizeF> &sizes, double maxWidth, double spacing);
// The flow's size for a proposed width (nothing or infinity: as wide as its widest row).
QSizeF chipFlowSize(const QList<QSizeF> &sizes, std::optional<double> proposedWidth,
                    double spacing);

} // namespace vesko
