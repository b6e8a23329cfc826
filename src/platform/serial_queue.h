#pragma once

#include <QCoro/QCoroFuture>
#include <QCoro/QCoroTask>
#include <QFuture>
#include <QPromise>
#include <QString>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <exception>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <thread>
#include <type_traits>

namespace vesko {

// One worker thread that runs work items one after another, in the order they were queued. Used
// for file work (the note cache, the recording store) and for audio writers, so that the main
// thread never waits on a disk.
class SerialQueue
{
public:
    explicit SerialQueue(QString label);
    // Runs what is already queued (not the delayed items that are not due), then joins.
    ~SerialQueue();
    SerialQueue(const SerialQueue &) = delete;
    SerialQueue &operator=(const SerialQueue &) = delete;

    const QString &label() const { return m_label; }

    void async(std::function<void()> work);

    // A delayed item; cancel() keeps it from running if it has not started yet.
    class Delayed
    {
    public:
        Delayed() = default;
        void cancel();
        bool isCancelled() const;

    private:
        friend class SerialQueue;
        std::shared_ptr<std::atomic_bool> m_cancelled;
    };
    Delayed asyncAfter(std::chrono::milliseconds delay, std::function<void()> work);

    // Runs `work` on the queue and waits for it. Must not be called from the queue itself.
    void sync(const std::function<void()> &work);

    bool isCurrent() const { return std::this_thread::get_id() == m_thread.get_id(); }

    // Runs `work` on the queue; the awaiting coroutine resumes on its own thread with the result,
    // or with the exception that `work` threw.
    template<typename Work> auto run(Work work) -> QCoro::Task<std::invoke_result_t<Work>>
    {
        using Result = std::invoke_result_t<Work>;
        auto promise = std::make_shared<QPromise<Result>>();
        QFuture<Result> future = promise->future();
        promise->start();
        async([promise, work = std::move(work)]() mutable {
            try {
                if constexpr (std::is_void_v<Result>) {
                    work();
                } else {
                    promise->addResult(work());
                }
            } catch (...) {
                promise->setException(std::current_exception());
            }
            promise->finish();
        });
        if constexpr (std::is_void_v<Result>) {
            co_await future;
            future.waitForFinished(); // rethrows what `work` threw
        } else {
            co_return co_await future;
        }
    }

private:
    void loop();

    using SteadyTime = std::chrono::steady_clock::time_point;
    struct DelayedItem
    {
        std::function<void()> work;
        std::shared_ptr<std::atomic_bool> cancelled;
    };

    QString m_label;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::deque<std::function<void()>> m_items;
    std::multimap<SteadyTime, DelayedItem> m_delayed;
    bool m_stopping = false;
    std::thread m_thread;
};

} // namespace vesko
