#include "connections/tool_target_picker_model.h"

#include "service/service_errors.h"
#include "service/service_outcome.h"

namespace vesko {

ToolTargetPickerModel::ToolTargetPickerModel(QObject *parent)
    : QAbstractListModel(parent)
{
    resetEntries();
}

ToolTargetPickerModel::~ToolTargetPickerModel() = default;

int ToolTargetPickerModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_entries.size());
}

QVariant ToolTargetPickerModel::data(const QModelIndex &index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const int row = index.row();
    switch (role) {
    case TargetIdRole:
        return row == 0 ? QString() : m_entries.at(row).id;
    case TextRole:
    case Qt::DisplayRole:
        return row == 0 ? targetPickerFirstChoice(m_provider, loading())
                        : m_entries.at(row).displayLabel(m_provider);
    default:
        return {};
    }
}

QHash<int, QByteArray> ToolTargetPickerModel::roleNames() const
{
    return { { TargetIdRole, "targetId" }, { TextRole, "text" } };
}

void ToolTargetPickerModel::componentComplete()
{
    m_complete = true;
    reload();
}

void ToolTargetPickerModel::setIntegrations(IntegrationsModel *integrations)
{
    if (m_integrations == integrations)
        return;
    m_integrations = integrations;
    Q_EMIT integrationsChanged();
    reload();
}

void ToolTargetPickerModel::setToolId(const QString &id)
{
    if (m_toolId == id)
        return;
    m_toolId = id;
    Q_EMIT toolIdChanged();
    reload();
}

QString ToolTargetPickerModel::providerRawValue() const
{
    return rawValue(m_provider);
}

void ToolTargetPickerModel::setProviderRawValue(const QString &raw)
{
    const ToolProvider provider = toolProviderFromRawValue(raw).value_or(ToolProvider::linear);
    if (m_provider == provider)
        return;
    m_provider = provider;
    Q_EMIT providerChanged();
    resetEntries();
}

void ToolTargetPickerModel::setHasDefaultTarget(bool has)
{
    if (m_hasDefaultTarget == has)
        return;
    m_hasDefaultTarget = has;
    updateDefaultTarget();
}

void ToolTargetPickerModel::setDefaultTargetId(const QString &id)
{
    if (m_defaultTargetId == id)
        return;
    m_defaultTargetId = id;
    updateDefaultTarget();
}

void ToolTargetPickerModel::setDefaultTargetName(const QString &name)
{
    if (m_defaultTargetName == name)
        return;
    m_defaultTargetName = name;
    updateDefaultTarget();
}

void ToolTargetPickerModel::updateDefaultTarget()
{
    std::optional<ToolTarget> target;
    if (m_hasDefaultTarget)
        target = ToolTarget { m_defaultTargetId, m_defaultTargetName };
    if (m_defaultTarget == target)
        return;
    m_defaultTarget = std::move(target);
    Q_EMIT defaultTargetChanged();
    resetEntries();
}

QString ToolTargetPickerModel::label() const
{
    return targetPickerLabel(m_provider);
}

int ToolTargetPickerModel::currentIndex() const
{
    if (!m_defaultTarget)
        return 0;
    for (qsizetype row = 1; row < m_entries.size(); ++row)
        if (m_entries.at(row).id == m_defaultTarget->id)
            return int(row);
    return 0;
}

void ToolTargetPickerModel::choose(int index)
{
    if (index >= 0 && index < m_entries.size()) {
        const QString chosenId = index == 0 ? QString() : m_entries.at(index).id;
        const QString selectedId = m_defaultTarget ? m_defaultTarget->id : QString();
        if (const std::optional<TargetChoice> choice
            = targetChoice(chosenId, selectedId, options())) {
            if (choice->option)
                Q_EMIT targetChosen(true, choice->option->id, choice->option->name);
            else
                Q_EMIT targetChosen(false, QString(), QString());
        }
    }
    // The menu moved to the entry picked; it shows the tool's default until a new one arrives.
    Q_EMIT currentIndexChanged();
}

void ToolTargetPickerModel::reload()
{
    if (!m_complete)
        return;
    m_loadTask.cancel();
    setTargets(std::nullopt, false);
    if (!m_integrations || m_toolId.isEmpty())
        return;
    m_loadTask.start([guard = QPointer(this), integrations = m_integrations,
                      id = m_toolId](CancellationToken token) -> QCoro::Task<> {
        if (!integrations)
            co_return;
        auto loading = outcomeOf(integrations->directory(id, token));
        const ServiceOutcome<ToolDirectory> directory = co_await std::move(loading);
        if (directory.cancelled())
            co_return;
        // A picker that went, or moved to another tool, keeps none of this answer.
        if (!alive(guard, token))
            co_return;
        if (directory.failed())
            guard->setTargets(std::nullopt, true);
        else
            guard->setTargets(directory.value->targets, false);
    });
}

void ToolTargetPickerModel::setTargets(std::optional<QList<ToolTargetOption>> targets, bool failed)
{
    if (m_targets == targets && m_failed == failed)
        return;
    m_targets = std::move(targets);
    m_failed = failed;
    Q_EMIT stateChanged();
    resetEntries();
}

void ToolTargetPickerModel::resetEntries()
{
    beginResetModel();
    m_entries = { ToolTargetOption {} };
    m_entries.append(options());
    endResetModel();
    Q_EMIT currentIndexChanged();
}

} // namespace vesko
