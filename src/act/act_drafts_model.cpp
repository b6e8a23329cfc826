#include "act/act_drafts_model.h"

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

ActDraftsModel::ActDraftsModel(QObject *parent)
    : QAbstractListModel(parent)
{
}

int ActDraftsModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_drafts.size());
}

QHash<int, QByteArray> ActDraftsModel::roleNames() const
{
    return { { IdRole, "draftId" },         { KindRole, "kind" },
             { NameRole, "name" },          { SizeRole, "size" },
             { StateRole, "state" },        { FailureRole, "failure" },
             { CanRetryRole, "canRetry" },  { HasThumbnailRole, "hasThumbnail" },
             { ThumbnailRole, "thumbnail" } };
}

QVariant ActDraftsModel::data(const QModelIndex &index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const ActDraftAttachment &draft = m_drafts.at(index.row());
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

void ActDraftsModel::setDrafts(QList<ActDraftAttachment> drafts)
{
    const qsizetype oldCount = m_drafts.size();
    QSet<QString> newIds;
    for (const ActDraftAttachment &draft : std::as_const(drafts))
        newIds.insert(draft.id);
    // Drafts keep their order: leaving rows go first, then the list is walked for changes and
    // arrivals.
    for (qsizetype row = m_drafts.size() - 1; row >= 0; --row) {
        if (!newIds.contains(m_drafts.at(row).id)) {
            beginRemoveRows({}, int(row), int(row));
            m_drafts.removeAt(row);
            endRemoveRows();
        }
    }
    qsizetype row = 0;
    for (const ActDraftAttachment &draft : std::as_const(drafts)) {
        if (row < m_drafts.size() && m_drafts.at(row).id == draft.id) {
            const bool changed = !sameRow(m_drafts.at(row), draft);
            m_drafts[row] = draft;
            if (changed)
                Q_EMIT dataChanged(index(int(row)), index(int(row)));
        } else {
            beginInsertRows({}, int(row), int(row));
            m_drafts.insert(row, draft);
            endInsertRows();
        }
        ++row;
    }
    // Anything left over was out of order; the list is taken as it comes.
    if (m_drafts.size() != drafts.size()) {
        beginResetModel();
        m_drafts = std::move(drafts);
        endResetModel();
    }
    if (m_drafts.size() != oldCount)
        Q_EMIT countChanged();
}

} // namespace vesko
