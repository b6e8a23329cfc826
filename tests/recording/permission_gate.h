#pragma once

#include <QCoro/QCoroSignal>
#include <QCoro/QCoroTask>
#include <QObject>
#include <QPointer>

namespace vesko::testing {

// Holds a microphone permission answer back until the test gives it.
class PermissionGate : public QObject
{
    Q_OBJECT
public:
    void answer(bool allowed) { Q_EMIT answered(allowed); }

    static QCoro::Task<bool> wait(QPointer<PermissionGate> gate)
    {
        const bool allowed = co_await qCoro(gate.data(), &PermissionGate::answered);
        co_return allowed;
    }

Q_SIGNALS:
    void answered(bool allowed);
};

} // namespace vesko::testing
