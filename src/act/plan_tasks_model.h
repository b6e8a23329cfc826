#pragma once

#include <QAbstractListModel>
#include <QList>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace vesko {

// What one task row of a tasks plan shows, derived from the card's working copy.
struct ActPlanTaskRow
{
    QString title;
    QString description;
    QString ownerLabel;
    bool ownerFlagged = false; // an owner name the tool does not know
    QString dueLabel; // empty without a due date
    bool hasDueDate = false; // the due date reads as a day
    QString dueDay; // "YYYY-MM-DD" when it reads
    QString priorityTag; // empty: no priority
    QString priorityLabel;

    friend bool operator==(const ActPlanTaskRow &, const ActPlanTaskRow &) = default;
};

// The task rows of a tasks plan. Rows follow the output's items by position; an edit of one task
// changes only its row, and a removal removes only its row, so the delegates being typed into
// are never rebuilt.
class ActPlanTasksModel : public QAbstractListModel
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("A plan card fills its task rows")
    Q_PROPERTY(int count READ rowCount NOTIFY countChanged)

public:
    enum Role {
        TitleRole = Qt::UserRole + 1,
        DescriptionRole,
        OwnerLabelRole,
        OwnerFlaggedRole,
        DueLabelRole,
        HasDueDateRole,
        DueDayRole,
        PriorityTagRole,
        PriorityLabelRole,
        NumberRole,
        IsLastRole,
    };
    Q_ENUM(Role)

    explicit ActPlanTasksModel(QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    const QList<ActPlanTaskRow> &rows() const { return m_rows; }
    // Equal lengths change the rows that differ; one row fewer removes the first row that
    // differs; anything else starts over.
    void update(QList<ActPlanTaskRow> rows);

Q_SIGNALS:
    void countChanged();

private:
    QList<ActPlanTaskRow> m_rows;
};

} // namespace vesko
