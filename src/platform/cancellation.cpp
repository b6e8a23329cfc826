#include "platform/cancellation.h"

namespace vesko {

quint64 CancellationToken::onCancel(std::function<void()> callback) const
{
    if (!m_state)
        return 0;
    if (m_state->cancelled) {
        callback();
        return 0;
    }
    const quint64 id = m_state->nextId++;
    m_state->callbacks.emplace_back(id, std::move(callback));
    return id;
}

void CancellationToken::removeCallback(quint64 id) const
{
    if (!m_state || id == 0)
        return;
    auto &callbacks = m_state->callbacks;
    std::erase_if(callbacks, [id](const auto &entry) { return entry.first == id; });
}

void CancellationSource::cancel()
{
    if (m_state->cancelled)
        return;
    m_state->cancelled = true;
    // Callbacks may resume coroutines that register or remove further callbacks: take them out
    // first so that the list is not changed under our feet.
    auto callbacks = std::move(m_state->callbacks);
    m_state->callbacks.clear();
    for (auto &[id, callback] : callbacks)
        callback();
}

} // namespace vesko
