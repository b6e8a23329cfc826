#pragma once

#include "store/workspace_store.h"

#include <QAbstractListModel>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

namespace vesko {

// The store's notes as plain rows (title, day, status, selection) in the store's order, for the
// Notes tab until the notes reader takes its place.
class NoteTitlesModel : public QAbstractListModel
{
    Q_OBJECT
    QML_ELEMENT

    Q_PROPERTY(WorkspaceStore *store READ store WRITE setStore NOTIFY storeChanged)
    Q_PROPERTY(int count READ count NOTIFY countChanged)

public:
    enum Role {
        NoteIdRole = Qt::UserRole + 1,
        TitleRole,
        DayLabelRole,
        StatusRole,
        // The line under the title: the day, and the status unless the note is ready.
        SubtitleRole,
        SelectedRole,
    };
    Q_ENUM(Role)

    explicit NoteTitlesModel(QObject *parent = nullptr);

    WorkspaceStore *store() const { return m_store; }
    void setStore(WorkspaceStore *store);
    int count() const { return int(m_rows.size()); }
    static QString subtitle(const QString &dayLabel, const QString &status);

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

Q_SIGNALS:
    void storeChanged();
    void countChanged();

private:
    struct Row
    {
        QString noteId;
        QString title;
        QString dayLabel;
        QString status;
    };

    void reload();
    void selectionChanged();

    QPointer<WorkspaceStore> m_store;
    QMetaObject::Connection m_notesConnection;
    QMetaObject::Connection m_selectionConnection;
    QList<Row> m_rows;
};

} // namespace vesko
