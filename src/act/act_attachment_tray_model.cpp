#include "act/act_attachment_tray_model.h"

#include <QSet>

namespace vesko {

using namespace Qt::StringLiterals;

namespace {

bool sameRow(const ActDraftAttachment &a, const ActDraftAttachment &b)
{
    return a.kind == b.kind && a.name == b.name && a.size == b.size && a.state == b.state
        && a.failure == b.failure && a.upload.has_value() == b.upload.has_value()
        && a.thumbnail.cacheKey() == b.thumbnail.cacheKey();
}

} // namespace

ActAttachmentTrayModel::ActAttachmentTrayModel(QObject *parent)
    : QAbstractListModel(parent)
{
}

int ActAttachmentTrayModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_attachments.size());
}

QHash<int, QByteArray> ActAttachmentTrayModel::roleNames() const
{
    return { { IdRole, "draftId" },         { KindRole, "kind" },
             { NameRole, "name" },          { SizeRole, "size" },
             { StateRole, "state" },        { FailureRole, "failure" },
             { CanRetryRole, "canRetry" },  { HasThumbnailRole, "hasThumbnail" },
             { ThumbnailRole, "thumbnail" } };
}

QVariant ActAttachmentTrayModel::data(const QModelIndex &index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const ActDraftAttachment &draft = m_attachments.at(index.row());
    switch (role) {
    case IdRole:
        return draft.id;
    case KindRole:
        return draft.kind == ConversationAttachment::Kind::image ? u"image"_s : u"file"_s;
    case Qt::DisplayRole:
    case NameRole:
        return draft.name;
    case SizeRole:
        return draft.size;
    case StateRole:
        return rawValue(draft.state);
    case FailureRole:
        return draft.failure;
    case CanRetryRole:
        return draft.state == ActDraftAttachment::State::failed && draft.upload.has_value();
    case HasThumbnailRole:
        return !draft.thumbnail.isNull();
    case ThumbnailRole:
        return QVariant::fromValue(draft.thumbnail);
    default:
        return {};
    }
}

void ActAttachmentTrayModel::setAttachments(QList<ActDraftAttachment> attachments)
{
    const qsizetype oldCount = m_attachments.size();
    QSet<QString> newIds;
    for (const ActDraftAttachment &draft : std::as_const(attachments))
        newIds.insert(draft.id);
    // Attachments keep their order: leaving rows go first, then the list is walked for changes and
    // arrivals.
    for (qsizetype row = m_attachments.size() - 1; row >= 0; --row) {
        if (!newIds.contains(m_attachments.at(row).id)) {
            beginRemoveRows({}, int(row), int(row));
            m_attachments.removeAt(row);
            endRemoveRows();
        }
    }
    qsizetype row = 0;
    for (const ActDraftAttachment &draft : std::as_const(attachments)) {
        if (row < m_attachments.size() && m_attachments.at(row).id == draft.id) {
            const bool changed = !sameRow(m_attachments.at(row), draft);
            m_attachments[row] = draft;
            if (changed)
                Q_EMIT dataChanged(index(int(row)), index(int(row)));
        } else {
            beginInsertRows({}, int(row), int(row));
            m_attachments.insert(row, draft);
            endInsertRows();
        }
        ++row;
    }
    // Anything left over was out of order; the list is taken as it comes.
    if (m_attachments.size() != attachments.size()) {
        beginResetModel();
        m_attachments = std::move(attachments);
        endResetModel();
    }
    if (m_attachments.size() != oldCount)
        Q_EMIT countChanged();
}

} // namespace vesko
