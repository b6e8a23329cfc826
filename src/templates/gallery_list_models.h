#pragma once

#include <QAbstractListModel>
#include <QList>
#include <QMetaType>
#include <QString>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

namespace vesko {

// One row of the industry rail: "All templates" or one industry of the catalogue.
struct GalleryRailRow
{
    QString industryId; // empty for "All templates"
    bool isAll = false;
    QString label;
    qint64 count = 0;
    QString blurb;
    bool isActive = false;

    friend bool operator==(const GalleryRailRow &, const GalleryRailRow &) = default;
};

class GalleryRailModel : public QAbstractListModel
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("owned by the template gallery")
public:
    enum Role {
        IndustryIdRole = Qt::UserRole + 1,
        IsAllRole,
        LabelRole,
        CountRole,
        BlurbRole,
        IsActiveRole
    };
    Q_ENUM(Role)

    using QAbstractListModel::QAbstractListModel;
    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    const QList<GalleryRailRow> &rows() const { return m_rows; }
    // Rows of the same industries keep their place and only signal what changed in them.
    void setRows(QList<GalleryRailRow> rows);

private:
    QList<GalleryRailRow> m_rows;
};

// One template card as the grid draws it.
struct GalleryCard
{
    Q_GADGET
    Q_PROPERTY(QString templateId MEMBER templateId CONSTANT)
    Q_PROPERTY(QString name MEMBER name CONSTANT)
    Q_PROPERTY(QString description MEMBER description CONSTANT)
    // Empty: the card shows no industry caption.
    Q_PROPERTY(QString industryLabel MEMBER industryLabel CONSTANT)
    Q_PROPERTY(bool isSelected MEMBER isSelected CONSTANT)
    Q_PROPERTY(bool isInUse MEMBER isInUse CONSTANT)
public:
    QString templateId;
    QString name;
    QString description;
    QString industryLabel;
    bool isSelected = false;
    bool isInUse = false;

    friend bool operator==(const GalleryCard &, const GalleryCard &) = default;
};

// One row of the results grid: as many cards as there are columns (fewer in the last row),
// identified by the id of its first template.
struct GalleryCardRow
{
    QString key;
    QList<GalleryCard> cards;

    friend bool operator==(const GalleryCardRow &, const GalleryCardRow &) = default;
};

class GalleryResultRowsModel : public QAbstractListModel
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("owned by the template gallery")
public:
    enum Role { KeyRole = Qt::UserRole + 1, CardsRole, CardCountRole };
    Q_ENUM(Role)

    using QAbstractListModel::QAbstractListModel;
    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    const QList<GalleryCardRow> &rows() const { return m_rows; }
    // The same rows in the same order only signal the cards that changed (a selection); anything
    // else is a new list.
    void setRows(QList<GalleryCardRow> rows);
    // The cards cut into rows of `columns`.
    static QList<GalleryCardRow> chunked(const QList<GalleryCard> &cards, int columns);

private:
    QList<GalleryCardRow> m_rows;
};

// The numbered sections of the template in the detail column.
struct GalleryOutlineRow
{
    int number = 0;
    QString heading;
    QString detail;

    friend bool operator==(const GalleryOutlineRow &, const GalleryOutlineRow &) = default;
};

class GalleryOutlineModel : public QAbstractListModel
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("owned by the template gallery")
public:
    enum Role { NumberRole = Qt::UserRole + 1, HeadingRole, DetailRole };
    Q_ENUM(Role)

    using QAbstractListModel::QAbstractListModel;
    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    const QList<GalleryOutlineRow> &rows() const { return m_rows; }
    // One row per line, numbered from 1 in order; equal lines are rows of their own.
    void setLines(const QStringList &lines);

private:
    QList<GalleryOutlineRow> m_rows;
};

} // namespace vesko

Q_DECLARE_METATYPE(vesko::GalleryCard)
