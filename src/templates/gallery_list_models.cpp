#include "templates/gallery_list_models.h"

#include "templates/gallery_layout.h"

#include <algorithm>

namespace vesko {

// --- Rail ------------------------------------------------------------------------------------

int GalleryRailModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

QVariant GalleryRailModel::data(const QModelIndex &index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const GalleryRailRow &row = m_rows.at(index.row());
    switch (role) {
    case IndustryIdRole:
        return row.industryId;
    case IsAllRole:
        return row.isAll;
    case Qt::DisplayRole:
    case LabelRole:
        return row.label;
    case CountRole:
        return row.count;
    case BlurbRole:
        return row.blurb;
    case IsActiveRole:
        return row.isActive;
    default:
        return {};
    }
}

QHash<int, QByteArray> GalleryRailModel::roleNames() const
{
    return {
        { IndustryIdRole, "industryId" }, { IsAllRole, "isAll" }, { LabelRole, "title" },
        { CountRole, "count" },           { BlurbRole, "blurb" }, { IsActiveRole, "isActive" }
    };
}

void GalleryRailModel::setRows(QList<GalleryRailRow> rows)
{
    if (rows == m_rows)
        return;
    const bool sameIndustries = rows.size() == m_rows.size()
        && std::equal(rows.cbegin(), rows.cend(), m_rows.cbegin(),
                      [](const GalleryRailRow &a, const GalleryRailRow &b) {
                          return a.isAll == b.isAll && a.industryId == b.industryId;
                      });
    if (!sameIndustries) {
        beginResetModel();
        m_rows = std::move(rows);
        endResetModel();
        return;
    }
    for (int i = 0; i < rows.size(); ++i) {
        if (rows.at(i) == m_rows.at(i))
            continue;
        m_rows[i] = rows.at(i);
        Q_EMIT dataChanged(index(i), index(i));
    }
}

// --- Result rows -----------------------------------------------------------------------------

int GalleryResultRowsModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

QVariant GalleryResultRowsModel::data(const QModelIndex &index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const GalleryCardRow &row = m_rows.at(index.row());
    switch (role) {
    case Qt::DisplayRole:
    case KeyRole:
        return row.key;
    case CardsRole: {
        QVariantList cards;
        cards.reserve(row.cards.size());
        for (const GalleryCard &card : row.cards)
            cards.append(QVariant::fromValue(card));
        return cards;
    }
    case CardCountRole:
        return int(row.cards.size());
    default:
        return {};
    }
}

QHash<int, QByteArray> GalleryResultRowsModel::roleNames() const
{
    return { { KeyRole, "rowKey" }, { CardsRole, "cards" }, { CardCountRole, "cardCount" } };
}

void GalleryResultRowsModel::setRows(QList<GalleryCardRow> rows)
{
    if (rows == m_rows)
        return;
    const bool sameRows = rows.size() == m_rows.size()
        && std::equal(rows.cbegin(), rows.cend(), m_rows.cbegin(),
                      [](const GalleryCardRow &a, const GalleryCardRow &b) {
                          if (a.key != b.key || a.cards.size() != b.cards.size())
                              return false;
                          for (qsizetype i = 0; i < a.cards.size(); ++i) {
                              if (a.cards.at(i).templateId != b.cards.at(i).templateId)
                                  return false;
                          }
                          return true;
                      });
    if (!sameRows) {
        beginResetModel();
        m_rows = std::move(rows);
        endResetModel();
        return;
    }
    for (int i = 0; i < rows.size(); ++i) {
        if (rows.at(i) == m_rows.at(i))
            continue;
        m_rows[i] = rows.at(i);
        Q_EMIT dataChanged(index(i), index(i), { CardsRole });
    }
}

QList<GalleryCardRow> GalleryResultRowsModel::chunked(const QList<GalleryCard> &cards, int columns)
{
    columns = std::max(1, columns);
    QList<GalleryCardRow> rows;
    rows.reserve(GalleryLayout::rowCount(int(cards.size()), columns));
    for (qsizetype start = 0; start < cards.size(); start += columns) {
        GalleryCardRow row;
        row.cards = cards.mid(start, columns);
        row.key = row.cards.constFirst().templateId;
        rows.append(std::move(row));
    }
    return rows;
}

// --- Outline ---------------------------------------------------------------------------------

int GalleryOutlineModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

QVariant GalleryOutlineModel::data(const QModelIndex &index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const GalleryOutlineRow &row = m_rows.at(index.row());
    switch (role) {
    case NumberRole:
        return row.number;
    case Qt::DisplayRole:
    case HeadingRole:
        return row.heading;
    case DetailRole:
        return row.detail;
    default:
        return {};
    }
}

QHash<int, QByteArray> GalleryOutlineModel::roleNames() const
{
    return { { NumberRole, "number" }, { HeadingRole, "heading" }, { DetailRole, "detail" } };
}

void GalleryOutlineModel::setLines(const QStringList &lines)
{
    QList<GalleryOutlineRow> rows;
    rows.reserve(lines.size());
    for (int i = 0; i < lines.size(); ++i) {
        const GalleryOutlineEntry entry = GalleryOutlineEntry::fromLine(lines.at(i));
        rows.append({ i + 1, entry.heading, entry.detail });
    }
    if (rows == m_rows)
        return;
    beginResetModel();
    m_rows = std::move(rows);
    endResetModel();
}

} // namespace vesko
