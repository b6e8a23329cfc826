#include "act/plan_tasks_model.h"

namespace vesko {

ActPlanTasksModel::ActPlanTasksModel(QObject *parent)
    : QAbstractListModel(parent)
{
}

int ActPlanTasksModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

QVariant ActPlanTasksModel::data(const QModelIndex &index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const ActPlanTaskRow &row = m_rows.at(index.row());
    switch (role) {
    case TitleRole:
        return row.title;
    case DescriptionRole:
        return row.description;
    case OwnerLabelRole:
        return row.ownerLabel;
    case OwnerFlaggedRole:
        return row.ownerFlagged;
    case DueLabelRole:
        return row.dueLabel;
    case HasDueDateRole:
        return row.hasDueDate;
    case DueDayRole:
        return row.dueDay;
    case PriorityTagRole:
        return row.priorityTag;
    case PriorityLabelRole:
        return row.priorityLabel;
    case NumberRole:
        return index.row() + 1;
    case IsLastRole:
        return index.row() == m_rows.size() - 1;
    default:
        return {};
    }
}

QHash<int, QByteArray> ActPlanTasksModel::roleNames() const
{
    return { { TitleRole, "title" },
             { DescriptionRole, "description" },
             { OwnerLabelRole, "ownerLabel" },
             { OwnerFlaggedRole, "ownerFlagged" },
             { DueLabelRole, "dueLabel" },
             { HasDueDateRole, "hasDueDate" },
             { DueDayRole, "dueDay" },
             { PriorityTagRole, "priorityTag" },
             { PriorityLabelRole, "priorityLabel" },
             { NumberRole, "number" },
             { IsLastRole, "isLast" } };
}

void ActPlanTasksModel::update(QList<ActPlanTaskRow> rows)
{
    const qsizetype before = m_rows.size();
    if (rows.size() == before) {
        for (qsizetype i = 0; i < before; ++i) {
            if (rows.at(i) == m_rows.at(i))
                continue;
            m_rows[i] = rows.at(i);
            const QModelIndex changed = index(int(i));
            Q_EMIT dataChanged(changed, changed);
        }
        return;
    }
    if (rows.size() == before - 1) {
        qsizetype gone = 0;
        while (gone < rows.size() && rows.at(gone) == m_rows.at(gone))
            ++gone;
        beginRemoveRows({}, int(gone), int(gone));
        m_rows.removeAt(gone);
        endRemoveRows();
        // Later rows moved up: their numbers and the last row's hairline changed with them.
        update(std::move(rows));
        if (!m_rows.isEmpty())
            Q_EMIT dataChanged(index(0), index(int(m_rows.size()) - 1), { NumberRole, IsLastRole });
        Q_EMIT countChanged();
        return;
    }
    beginResetModel();
    m_rows = std::move(rows);
    endResetModel();
    Q_EMIT countChanged();
}

} // namespace vesko
