#include "act/plan_directory_loader.h"

#include "connections/integrations_model.h"

namespace vesko {

ActPlanDirectoryLoader::ActPlanDirectoryLoader(IntegrationsModel *integrations, QObject *parent)
    : QObject(parent)
    , m_integrations(integrations)
{
}

void ActPlanDirectoryLoader::follow(const std::optional<QString> &key)
{
    if (key == m_key)
        return;
    m_key = key;
    if (!key) {
        m_task.cancel();
        return;
    }
    m_task.start([this, id = *key](CancellationToken token) { return load(id, token); });
}

std::optional<ToolDirectory> ActPlanDirectoryLoader::directory(const QString &connectionId) const
{
    if (m_loaded && m_loaded->connectionId == connectionId)
        return m_loaded->value;
    return std::nullopt;
}

QCoro::Task<> ActPlanDirectoryLoader::load(QString connectionId, CancellationToken token)
{
    QPointer<ActPlanDirectoryLoader> guard(this);
    std::optional<ToolDirectory> loaded;
    bool failed = false;
    try {
        if (m_source) {
            loaded = co_await m_source(connectionId);
        } else if (m_integrations) {
            loaded = co_await m_integrations->directory(connectionId);
        } else {
            co_return;
        }
    } catch (...) {
        failed = true;
    }
    if (!guard)
        co_return;
    if (loaded) {
        // Stored even when the load was cancelled meanwhile: it carries its connection id, so it
        // only shows while that connection is the current one.
        m_loaded = Loaded { connectionId, std::move(*loaded) };
        if (m_failedFor == connectionId)
            m_failedFor.reset();
        Q_EMIT changed();
    } else if (failed && !token.isCancelled()) {
        m_failedFor = connectionId;
        Q_EMIT changed();
    }
}

} // namespace vesko
