#pragma once

#include <QCoro/QCoroTask>
#include <QString>

namespace vesko {

// The length of an audio file in whole seconds (nearest, halves away from zero), read from the
// container's headers with libavformat; 0 for a file that cannot be read, has no audio, or whose
// length is not known. Runs on a worker thread; the caller's coroutine resumes on its own thread.
// Dictation's recorder and the new-note import share it.
QCoro::Task<qint64> audioDurationSeconds(QString path);

// The same, blocking: for worker threads, tools and benchmarks only.
qint64 readAudioDurationSeconds(const QString &path);

} // namespace vesko
