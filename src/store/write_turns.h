#pragma once

#include "store/workspace_store.h"

#include <QCoreApplication>
#include <QMetaObject>

#include <coroutine>
#include <memory>
#include <utility>

namespace vesko {

// One write of a line of writes to the same thing: one note's access, one setting. The next
// write of the line waits until this one has had its answer, so that the service sees the
// writes in the order the user made them, and the last one made is the one it keeps.
struct WorkspaceStore::WriteTurn
{
    bool done = false;
    std::coroutine_handle<> next;
};

// Awaited by a write before it sends: ready at once when the write before it has ended.
struct AfterTurn
{
    std::shared_ptr<WorkspaceStore::WriteTurn> previous;

    bool await_ready() const noexcept { return !previous || previous->done; }
    void await_suspend(std::coroutine_handle<> waiter) { previous->next = waiter; }
    void await_resume() const noexcept { }
};

// Ends a turn when the write that holds it returns, on every path. The next write resumes from
// the event loop, not from inside this one, and with the application as the context: a store
// gone by then would drop the call and leave the waiting write suspended for good.
struct TurnEnd
{
    explicit TurnEnd(std::shared_ptr<WorkspaceStore::WriteTurn> turn)
        : turn(std::move(turn))
    {
    }
    TurnEnd(const TurnEnd &) = delete;
    TurnEnd &operator=(const TurnEnd &) = delete;
    ~TurnEnd()
    {
        turn->done = true;
        if (const std::coroutine_handle<> next = std::exchange(turn->next, {}))
            QMetaObject::invokeMethod(
                QCoreApplication::instance(), [next] { next.resume(); }, Qt::QueuedConnection);
    }

    std::shared_ptr<WorkspaceStore::WriteTurn> turn;
};

} // namespace vesko
