#pragma once

#include <QDateTime>
#include <QObject>

#include <chrono>
#include <memory>
#include <vector>

namespace vesko {

// A timer whose time comes from a Clock: a QTimer under the system clock, driven by advance()
// under a ManualClock, so that waits of seconds or minutes run instantly in tests.
class Timer : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

    virtual void start(std::chrono::milliseconds interval) = 0;
    virtual void stop() = 0;
    virtual bool isActive() const = 0;

    void setSingleShot(bool singleShot) { m_singleShot = singleShot; }
    bool isSingleShot() const { return m_singleShot; }

Q_SIGNALS:
    void timeout();

protected:
    bool m_singleShot = false;
};

class Clock
{
public:
    virtual ~Clock() = default;

    // Wall-clock time in UTC.
    virtual QDateTime now() const = 0;
    // Monotonic time since an arbitrary origin, for measuring intervals.
    virtual std::chrono::milliseconds monotonic() const = 0;
    virtual std::unique_ptr<Timer> createTimer(QObject *parent = nullptr) = 0;

    // The real clock, shared by the whole process.
    static Clock *system();
};

class SystemClock final : public Clock
{
public:
    QDateTime now() const override;
    std::chrono::milliseconds monotonic() const override;
    std::unique_ptr<Timer> createTimer(QObject *parent = nullptr) override;
};

// A clock that only moves when a test says so. Timers fire synchronously inside advance(), in
// order of their deadlines, with now() set to each deadline as it fires.
class ManualClock final : public Clock
{
public:
    explicit ManualClock(QDateTime start = QDateTime(QDate(2026, 3, 2), QTime(9, 30), Qt::UTC));
    ~ManualClock() override;

    QDateTime now() const override;
    std::chrono::milliseconds monotonic() const override { return m_elapsed; }
    std::unique_ptr<Timer> createTimer(QObject *parent = nullptr) override;

    void advance(std::chrono::milliseconds by);
    void setNow(const QDateTime &now);
    // Number of timers that are running now; lets tests see that nothing is left ticking.
    int activeTimerCount() const;

private:
    class ManualTimer;
    friend class ManualTimer;

    QDateTime m_start;
    std::chrono::milliseconds m_elapsed { 0 };
    std::vector<ManualTimer *> m_timers;
};

} // namespace vesko
