#pragma once

#include "model/integration_records.h"
#include "platform/kept_task.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QPointer>

#include <functional>
#include <optional>

namespace vesko {

class IntegrationsModel;

// Loads a plan card's tool directory (people, channels, projects) for one connection at a time.
// Each key loads once; a key that goes (the editor closes, the connection changes, the card goes)
// cancels its load, and coming back to it loads again, which is how a failed load is retried. The
// last directory that loaded is kept with its connection id, and the connection whose last load
// failed is remembered, so each reads only while its connection is the current one.
class ActPlanDirectoryLoader : public QObject
{
    Q_OBJECT

public:
    struct Loaded
    {
        QString connectionId;
        ToolDirectory value;
        friend bool operator==(const Loaded &, const Loaded &) = default;
    };
    using Source = std::function<QCoro::Task<ToolDirectory>(QString connectionId)>;

    // Without a source the connections model's directory(for:) serves; with neither nothing loads.
    explicit ActPlanDirectoryLoader(IntegrationsModel *integrations, QObject *parent = nullptr);

    void setSource(Source source) { m_source = std::move(source); }

    // The connection whose directory is wanted now, or none. Starts a load when the key moved to a
    // connection and cancels the running one when it moved away.
    void follow(const std::optional<QString> &key);

    const std::optional<Loaded> &last() const { return m_loaded; }
    const std::optional<QString> &failedFor() const { return m_failedFor; }
    // The directory of that connection, when the last one that loaded is its.
    std::optional<ToolDirectory> directory(const QString &connectionId) const;
    bool failed(const QString &connectionId) const { return m_failedFor == connectionId; }

Q_SIGNALS:
    // A directory loaded or a load failed.
    void changed();

private:
    QCoro::Task<> load(QString connectionId, CancellationToken token);

    QPointer<IntegrationsModel> m_integrations;
    Source m_source;
    std::optional<QString> m_key;
    std::optional<Loaded> m_loaded;
    std::optional<QString> m_failedFor;
    KeptTask m_task;
};

} // namespace vesko
