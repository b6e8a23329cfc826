/*
 * Drives a select control: its options as list rows, the keyboard highlight, the open state and
 * the widths of trigger and menu. The value belongs to the owner: choosing a row only emits
 * changeRequested, and the selection moves when the owner calls setValue. The selected row
 * (matching the value) and the active row (highlighted) are therefore separate, and openMenu lines
 * them up each time. Key handlers return true when they have used the key.
 */
#include "settings/settings_select_model.h"

#include <QVariantMap>

#include <algorithm>

namespace vesko {

SettingsSelectModel::SettingsSelectModel(QObject *parent)
    : QAbstractListModel(parent)
{
}

// A 100-pt label needs 150 and gets the minimum of 190, a 200-pt label gets 250, and a 260-pt
// label is held to 280.
double SettingsSelectModel::triggerWidthFor(double labelWidth)
{
    // Leading padding 14, spacing 10, chevron 14, trailing padding 12.
    return std::min(std::max(labelWidth + 50, 190.0), 280.0);
}

// The paddings add up to 61. With a 190-pt trigger, 200-pt options give 261 and 300-pt options are
// held to 340; the menu is narrower than its trigger only if that exceeds 340.
double SettingsSelectModel::menuWidthFor(double triggerWidth, double optionsWidth)
{
    // Row padding 12 and 10, spacing 10, check mark 15, list padding 6 + 6, border 1 + 1.
    return std::min(std::max(triggerWidth, optionsWidth + 61), 340.0);
}

double SettingsSelectModel::menuHeightFor(qsizetype optionCount)
{
    // With no options the gap count is held at 0 instead of -1, leaving 14 pt of padding and
    // border.
    const double n = double(optionCount);
    // Rows, 1-pt gaps, 6-pt list padding and a 1-pt border at top and bottom.
    return std::min(kRowHeight * n + std::max(n - 1, 0.0) + 12 + 2, kMaximumMenuHeight);
}

void SettingsSelectModel::setValue(const QString &value)
{
    if (m_value == value)
        return;
    m_value = value;
    Q_EMIT valueChanged();
    Q_EMIT selectedLabelChanged();
    rowsChanged({ IsSelectedRole });
}

void SettingsSelectModel::setOptions(QList<SettingsSelectOption> options)
{
    if (m_options == options)
        return;
    // The swap must happen between begin and end, so that attached views drop their old indexes
    // along with the old rows.
    beginResetModel();
    m_options = std::move(options);
    endResetModel();
    // A shorter list can leave the highlight past its end. For an empty list it rests at 0, which
    // matches no row.
    if (m_activeIndex >= int(m_options.size()))
        setActiveIndex(0);
    Q_EMIT optionsChanged();
    Q_EMIT selectedLabelChanged();
}

QVariantList SettingsSelectModel::optionsValue() const
{
    QVariantList list;
    for (const SettingsSelectOption &option : m_options)
        list.append(QVariantMap { { QStringLiteral("value"), option.value },
                                  { QStringLiteral("label"), option.label } });
    return list;
}

void SettingsSelectModel::setOptionsValue(const QVariantList &options)
{
    QList<SettingsSelectOption> read;
    read.reserve(options.size());
    for (const QVariant &option : options) {
        // An entry that is no map, or lacks a key, becomes an option with empty text rather than
        // being dropped.
        const QVariantMap map = option.toMap();
        read.append({ map.value(QStringLiteral("value")).toString(),
                      map.value(QStringLiteral("label")).toString() });
    }
    setOptions(std::move(read));
}

void SettingsSelectModel::setDisabled(bool disabled)
{
    if (m_disabled == disabled)
        return;
    m_disabled = disabled;
    Q_EMIT disabledChanged();
}

void SettingsSelectModel::setOpen(bool open)
{
    if (m_isOpen == open)
        return;
    m_isOpen = open;
    Q_EMIT isOpenChanged();
}

void SettingsSelectModel::setActiveIndex(int index)
{
    if (m_activeIndex == index)
        return;
    const int before = m_activeIndex;
    m_activeIndex = index;
    Q_EMIT activeIndexChanged();
    // Both the row that lost the highlight and the one that gained it need repainting. The range
    // check skips an old index that a shorter list no longer has.
    for (const int row : { before, index }) {
        if (row >= 0 && row < int(m_options.size()))
            Q_EMIT dataChanged(this->index(row), this->index(row), { IsActiveRole });
    }
}

void SettingsSelectModel::setLabelWidth(double width)
{
    if (m_labelWidth == width)
        return;
    m_labelWidth = width;
    Q_EMIT widthsChanged();
}

void SettingsSelectModel::setOptionsWidth(double width)
{
    if (m_optionsWidth == width)
        return;
    m_optionsWidth = width;
    Q_EMIT widthsChanged();
}

// The first match wins if values repeat; -1 means the value is not among the options.
int SettingsSelectModel::indexOfValue() const
{
    for (qsizetype i = 0; i < m_options.size(); ++i) {
        if (m_options.at(i).value == m_value)
            return int(i);
    }
    return -1;
}

// A value without an option is shown as it is, so the trigger still tells what is set.
QString SettingsSelectModel::selectedLabel() const
{
    const int index = indexOfValue();
    return index >= 0 ? m_options.at(index).label : m_value;
}

void SettingsSelectModel::openMenu()
{
    // Set before opening, so the menu appears with its highlight in place; an unknown value (-1)
    // starts at the first row.
    setActiveIndex(std::max(indexOfValue(), 0));
    setOpen(true);
}

void SettingsSelectModel::toggleMenu()
{
    if (m_isOpen)
        setOpen(false);
    else
        openMenu();
}

// The request goes out before the menu closes and focus returns to the trigger. An index outside
// the list does nothing and leaves the menu open.
void SettingsSelectModel::commit(int index)
{
    if (index < 0 || index >= int(m_options.size()))
        return;
    Q_EMIT changeRequested(m_options.at(index).value);
    setOpen(false);
    Q_EMIT focusTrigger();
}

// Leaves the choice of opening keys to the caller: any call opens the menu unless it is disabled
// or already open.
bool SettingsSelectModel::handleTriggerKey()
{
    if (m_disabled || m_isOpen)
        return false;
    openMenu();
    return true;
}

bool SettingsSelectModel::handleMenuKey(int key)
{
    if (!m_isOpen)
        return false;
    // -1 for an empty list; commit rejects such an index.
    const int last = int(m_options.size()) - 1;
    switch (key) {
    case Qt::Key_Return:
    case Qt::Key_Space:
    case Qt::Key_Enter:
        commit(m_activeIndex);
        return true;
    case Qt::Key_Escape:
        setOpen(false);
        Q_EMIT focusTrigger();
        return true;
    case Qt::Key_Tab:
        // The Tab goes on and moves the focus as usual.
        setOpen(false);
        return false;
    case Qt::Key_Home:
        setActiveIndex(0);
        return true;
    case Qt::Key_End:
        setActiveIndex(last);
        return true;
    case Qt::Key_Down:
        // The highlight stops at the ends and does not wrap: with three rows, Down on row 2 stays
        // on row 2.
        setActiveIndex(std::min(m_activeIndex + 1, last));
        return true;
    case Qt::Key_Up:
        setActiveIndex(std::max(m_activeIndex - 1, 0));
        return true;
    default:
        return false;
    }
}

int SettingsSelectModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_options.size());
}

QVariant SettingsSelectModel::data(const QModelIndex &index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const SettingsSelectOption &option = m_options.at(index.row());
    switch (role) {
    case Qt::DisplayRole:
    case LabelRole:
        return option.label;
    case ValueRole:
        return option.value;
    case IsSelectedRole:
        return option.value == m_value;
    case IsActiveRole:
        return index.row() == m_activeIndex;
    default:
        return {};
    }
}

QHash<int, QByteArray> SettingsSelectModel::roleNames() const
{
    return { { ValueRole, "value" },
             { LabelRole, "optionLabel" },
             { IsSelectedRole, "isSelected" },
             { IsActiveRole, "isActive" } };
}

void SettingsSelectModel::rowsChanged(const QList<int> &roles)
{
    // Without rows there is no valid first or last index to report.
    if (!m_options.isEmpty())
        Q_EMIT dataChanged(index(0), index(int(m_options.size()) - 1), roles);
}

} // namespace vesko
