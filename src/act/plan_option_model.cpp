#include "act/plan_option_model.h"

namespace vesko {

ActPlanOptionModel::ActPlanOptionModel(QObject *parent)
    : QAbstractListModel(parent)
{
}

int ActPlanOptionModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_options.size());
}

QVariant ActPlanOptionModel::data(const QModelIndex &index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const ActPlanOption &option = m_options.at(index.row());
    switch (role) {
    case TagRole:
        return option.tag;
    case LabelRole:
    case Qt::DisplayRole:
        return option.label;
    case IsHeaderRole:
        return option.isHeader;
    case SelectedRole:
        return !option.isHeader && option.tag == m_selectedTag;
    default:
        return {};
    }
}

QHash<int, QByteArray> ActPlanOptionModel::roleNames() const
{
    return { { TagRole, "tag" },
             { LabelRole, "label" },
             { IsHeaderRole, "isHeader" },
             { SelectedRole, "selected" } };
}

void ActPlanOptionModel::setOptions(QList<ActPlanOption> options, const QString &selectedTag)
{
    const bool countChanges = options.size() != m_options.size();
    const bool selectionChanges = selectedTag != m_selectedTag;
    beginResetModel();
    m_options = std::move(options);
    m_selectedTag = selectedTag;
    endResetModel();
    if (countChanges)
        Q_EMIT countChanged();
    if (selectionChanges)
        Q_EMIT selectedTagChanged();
}

} // namespace vesko
