#pragma once

#include "dictation/dictation_controller.h"
#include "platform/cancellation.h"
#include "platform/kept_task.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

namespace vesko {

// Ends a running dictation the way its "done" does (the last words still on their way are
// waited for, a recorded clip is transcribed) and returns once the controller neither dictates
// nor transcribes, so that every spoken word is in the text. True when it settled; false when
// the token was cancelled or the controller went away first. Nothing to finish returns true at
// once. The wait is the controller's own: its finishing wait, or the transcription request with
// its time-out.
QCoro::Task<bool> finishDictation(QPointer<DictationController> dictation,
                                  CancellationToken token = {});

// The chat widgets' hands on a dictation: done ends it and keeps its words; send ends it and
// then asks for the message to be sent, once the words are in.
class DictationFinisher : public QObject
{
    Q_OBJECT
    QML_ELEMENT

public:
    explicit DictationFinisher(QObject *parent = nullptr);

    Q_INVOKABLE void finish(vesko::DictationController *dictation);
    Q_INVOKABLE void finishAndSend(vesko::DictationController *dictation);

Q_SIGNALS:
    // The dictation of a finishAndSend() settled: its words are in the text.
    void sendReady();

private:
    void run(DictationController *dictation, bool send);

    KeptTask m_task;
};

} // namespace vesko
