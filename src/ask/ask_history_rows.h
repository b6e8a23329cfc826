#pragma once

#include "ask/ask_history_model.h"

#include <QAbstractListModel>
#include <QDateTime>
#include <QList>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

#include <functional>

namespace vesko {

// The history panel's list: the saved conversations that match the search, each age group led by
// its title, over an AskHistoryModel. Rows are addressed by the conversation's id; the list is
// built again when the conversations or the search change, and each row's texts are ready to
// show. It also says which status line the panel shows above the rows.
class AskHistoryRows : public QAbstractListModel
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(vesko::AskHistoryModel *history READ history WRITE setHistory NOTIFY historyChanged)
    // "none", "loading", "empty" or "noMatch".
    Q_PROPERTY(QString status READ statusName NOTIFY statusChanged)
    Q_PROPERTY(QString statusText READ statusText NOTIFY statusChanged)

public:
    enum Role {
        KindRole = Qt::UserRole + 1, // "section" or "row"
        RowIdRole, // the conversation's id; the section's id for a title
        TitleRole, // the section title or the conversation's display title
        TimeLabelRole,
        PreviewRole,
    };
    Q_ENUM(Role)

    using Now = std::function<QDateTime()>;

    explicit AskHistoryRows(QObject *parent = nullptr);

    AskHistoryModel *history() const { return m_history; }
    void setHistory(AskHistoryModel *history);
    // For tests: the time the groups and time labels are computed against.
    void setNow(Now now);

    QString statusName() const;
    QString statusText() const;

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

Q_SIGNALS:
    void historyChanged();
    void statusChanged();

private:
    struct Row
    {
        bool isSection = false;
        QString id;
        QString title;
        QString timeLabel;
        QString preview;
    };

    void rebuild();

    QPointer<AskHistoryModel> m_history;
    QList<Row> m_rows;
    bool m_hasMatches = false;
    Now m_now;
};

} // namespace vesko
