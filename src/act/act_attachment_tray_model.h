#pragma once

#include "act/act_attachment_files.h"

#include <QAbstractListModel>
#include <QtQml/qqmlregistration.h>

namespace vesko {

// The attachments of the message being written, as the composer's tray shows them, in the order
// they were added. Rows are matched by draft id, so a draft that changes state changes its row.
class ActAttachmentTrayModel : public QAbstractListModel
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The Act composer owns its attachments")

    Q_PROPERTY(int count READ count NOTIFY countChanged)

public:
    enum Role {
        IdRole = Qt::UserRole + 1,
        KindRole, // "image" or "file"
        NameRole,
        SizeRole,
        StateRole, // "preparing", "uploading", "ready", "failed"
        FailureRole,
        CanRetryRole, // failed with its prepared upload
        HasThumbnailRole,
        ThumbnailRole, // the QImage of a prepared photo; null before
    };
    Q_ENUM(Role)

    explicit ActAttachmentTrayModel(QObject *parent = nullptr);

    const QList<ActDraftAttachment> &attachments() const { return m_attachments; }
    void setAttachments(QList<ActDraftAttachment> attachments);

    int count() const { return int(m_attachments.size()); }
    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

Q_SIGNALS:
    void countChanged();

private:
    QList<ActDraftAttachment> m_attachments;
};

} // namespace vesko
