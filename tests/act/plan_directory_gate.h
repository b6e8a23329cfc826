#pragma once

#include "act/plan_directory_loader.h"

#include <QList>

#include <coroutine>
#include <memory>
#include <optional>
#include <stdexcept>
#include <utility>

namespace vesko::test {

// A directory load that waits until the test answers it.
class DirectoryGate
{
public:
    struct Call
    {
        QString id;
        bool done = false;
        std::optional<ToolDirectory> result;
        std::coroutine_handle<> waiter;
    };
    QList<std::shared_ptr<Call>> calls;

    // Loads still waiting end as failures, so that no coroutine is left suspended.
    ~DirectoryGate()
    {
        for (qsizetype i = 0; i < calls.size(); ++i)
            if (!calls.at(i)->done)
                answer(int(i), std::nullopt);
    }

    ActPlanDirectoryLoader::Source source()
    {
        return [this](QString id) { return run(this, std::move(id)); };
    }
    void answer(int index, std::optional<ToolDirectory> result)
    {
        const std::shared_ptr<Call> call = calls.at(index);
        call->done = true;
        call->result = std::move(result);
        if (call->waiter)
            std::exchange(call->waiter, nullptr).resume();
    }

private:
    struct Awaiter
    {
        std::shared_ptr<Call> call;
        bool await_ready() const noexcept { return call->done; }
        void await_suspend(std::coroutine_handle<> handle) { call->waiter = handle; }
        void await_resume() const { }
    };
    static QCoro::Task<ToolDirectory> run(DirectoryGate *self, QString id)
    {
        auto call = std::make_shared<Call>();
        call->id = id;
        self->calls.append(call);
        Awaiter awaiter { call };
        co_await awaiter;
        if (!call->result)
            throw std::runtime_error("directory failed");
        co_return *call->result;
    }
};

inline ToolDirectory directoryOf(QList<std::pair<const char *, const char *>> targets,
                                 QList<std::pair<const char *, const char *>> people)
{
    ToolDirectory directory;
    for (const auto &[id, name] : targets)
        directory.targets.append(ToolTargetOption { QLatin1String(id), QLatin1String(name), {} });
    for (const auto &[id, name] : people) {
        ToolPerson person;
        person.id = QLatin1String(id);
        person.name = QLatin1String(name);
        directory.people.append(person);
    }
    return directory;
}

} // namespace vesko::test
