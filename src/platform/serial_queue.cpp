/*
 * Callers append work under one mutex and wake the single worker, whose loop moves due timed items
 * into the FIFO and runs the front item with the mutex released. Items given to async() must not
 * throw, since nothing around them in the loop catches; sync() catches on the worker and rethrows
 * to its caller instead.
 */
#include "platform/serial_queue.h"

#include <pthread.h>

namespace vesko {

SerialQueue::SerialQueue(QString label)
    : m_label(std::move(label))
{
    m_thread = std::thread([this] { loop(); });
    // Thread names are limited to 15 bytes; the tail of the label is the telling part.
    const QByteArray name = m_label.right(15).toUtf8();
    pthread_setname_np(m_thread.native_handle(), name.constData());
}

SerialQueue::~SerialQueue()
{
    {
        std::lock_guard lock(m_mutex);
        m_stopping = true;
    }
    m_wake.notify_all();
    if (m_thread.joinable())
        m_thread.join();
}

void SerialQueue::async(std::function<void()> work)
{
    {
        std::lock_guard lock(m_mutex);
        m_items.push_back(std::move(work));
    }
    m_wake.notify_all();
}

void SerialQueue::Delayed::cancel()
{
    if (m_cancelled)
        m_cancelled->store(true);
}

bool SerialQueue::Delayed::isCancelled() const
{
    return m_cancelled && m_cancelled->load();
}

SerialQueue::Delayed SerialQueue::asyncAfter(std::chrono::milliseconds delay,
                                             std::function<void()> work)
{
    Delayed handle;
    handle.m_cancelled = std::make_shared<std::atomic_bool>(false);
    {
        std::lock_guard lock(m_mutex);
        m_delayed.emplace(std::chrono::steady_clock::now() + delay,
                          DelayedItem { std::move(work), handle.m_cancelled });
    }
    // The new deadline may be earlier than the one the loop is sleeping until, so the loop must
    // wake and work out its wait again.
    m_wake.notify_all();
    return handle;
}

void SerialQueue::sync(const std::function<void()> &work)
{
    std::mutex doneMutex;
    std::condition_variable doneWake;
    bool done = false;
    std::exception_ptr failure;
    async([&] {
        try {
            work();
        } catch (...) {
            failure = std::current_exception();
        }
        // Notifying under the lock keeps the waiter from returning, and so destroying these
        // locals, while notify_all() still uses them.
        std::lock_guard lock(doneMutex);
        done = true;
        doneWake.notify_all();
    });
    std::unique_lock lock(doneMutex);
    doneWake.wait(lock, [&] { return done; });
    if (failure)
        std::rethrow_exception(failure);
}

void SerialQueue::loop()
{
    std::unique_lock lock(m_mutex);
    for (;;) {
        const auto now = std::chrono::steady_clock::now();
        // Due delayed items join the FIFO in order of their deadlines.
        while (!m_delayed.empty() && m_delayed.begin()->first <= now) {
            auto item = std::move(m_delayed.begin()->second);
            m_delayed.erase(m_delayed.begin());
            // The flag is read when the item's turn comes, so cancel() still works while it waits
            // behind earlier work.
            m_items.push_back([item = std::move(item)] {
                if (!item.cancelled->load())
                    item.work();
            });
        }
        if (!m_items.empty()) {
            auto work = std::move(m_items.front());
            m_items.pop_front();
            // Work runs unlocked so that it can queue more work itself.
            lock.unlock();
            work();
            lock.lock();
            continue;
        }
        // Reached only with the FIFO empty, so stopping first drains queued work, then drops timed
        // items whose deadlines lie ahead.
        if (m_stopping)
            return;
        if (m_delayed.empty())
            m_wake.wait(lock);
        else
            m_wake.wait_until(lock, m_delayed.begin()->first);
    }
}

} // namespace vesko
