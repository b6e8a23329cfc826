#pragma once

#include <QAbstractListModel>
#include <QList>
#include <QString>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

namespace vesko {

// One choice of a settings select: the stored value it stands for and the text shown for it.
struct SettingsSelectOption
{
    QString value;
    QString label;

    friend bool operator==(const SettingsSelectOption &, const SettingsSelectOption &) = default;
};

// The state and rules of the settings pop-up select, drawn by SettingsSelect.qml: which option
// the trigger shows, how wide the trigger and the menu are and how tall the menu is, the row the
// keyboard and the pointer highlight, and what each key does while the menu is open. It never
// changes its own `value`: a choice is handed to the owner through `changeRequested`, and the
// owner sets `value` again once the choice is stored. The rows are the options, in order.
class SettingsSelectModel : public QAbstractListModel
{
    Q_OBJECT
    QML_ELEMENT

    Q_PROPERTY(QString value READ value WRITE setValue NOTIFY valueChanged)
    // A list of {value, label} objects, in display order.
    Q_PROPERTY(QVariantList options READ optionsValue WRITE setOptionsValue NOTIFY optionsChanged)
    Q_PROPERTY(bool disabled READ disabled WRITE setDisabled NOTIFY disabledChanged)
    Q_PROPERTY(bool isOpen READ isOpen WRITE setOpen NOTIFY isOpenChanged)
    Q_PROPERTY(int activeIndex READ activeIndex WRITE setActiveIndex NOTIFY activeIndexChanged)
    // Measured by the view: the selected label as drawn, and the widest option label as drawn
    // when selected (semibold).
    Q_PROPERTY(double labelWidth READ labelWidth WRITE setLabelWidth NOTIFY widthsChanged)
    Q_PROPERTY(double optionsWidth READ optionsWidth WRITE setOptionsWidth NOTIFY widthsChanged)
    Q_PROPERTY(QString selectedLabel READ selectedLabel NOTIFY selectedLabelChanged)
    Q_PROPERTY(double triggerWidth READ triggerWidth NOTIFY widthsChanged)
    Q_PROPERTY(double menuWidth READ menuWidth NOTIFY widthsChanged)
    Q_PROPERTY(double menuHeight READ menuHeight NOTIFY optionsChanged)
    // Scroll indicators show only for a list that may scroll.
    Q_PROPERTY(bool showsScrollIndicators READ showsScrollIndicators NOTIFY optionsChanged)
    Q_PROPERTY(int count READ count NOTIFY optionsChanged)

public:
    enum Role {
        ValueRole = Qt::UserRole + 1,
        LabelRole,
        IsSelectedRole,
        IsActiveRole,
    };
    Q_ENUM(Role)

    static constexpr double kRowHeight = 33.6;
    static constexpr double kMaximumMenuHeight = 300;

    explicit SettingsSelectModel(QObject *parent = nullptr);

    // The sizes, as functions of what they depend on.
    static double triggerWidthFor(double labelWidth);
    static double menuWidthFor(double triggerWidth, double optionsWidth);
    static double menuHeightFor(qsizetype optionCount);

    QString value() const { return m_value; }
    void setValue(const QString &value);
    const QList<SettingsSelectOption> &options() const { return m_options; }
    void setOptions(QList<SettingsSelectOption> options);
    QVariantList optionsValue() const;
    void setOptionsValue(const QVariantList &options);
    bool disabled() const { return m_disabled; }
    void setDisabled(bool disabled);
    bool isOpen() const { return m_isOpen; }
    void setOpen(bool open);
    int activeIndex() const { return m_activeIndex; }
    void setActiveIndex(int index);
    double labelWidth() const { return m_labelWidth; }
    void setLabelWidth(double width);
    double optionsWidth() const { return m_optionsWidth; }
    void setOptionsWidth(double width);

    QString selectedLabel() const;
    double triggerWidth() const { return triggerWidthFor(m_labelWidth); }
    double menuWidth() const { return menuWidthFor(triggerWidth(), m_optionsWidth); }
    double menuHeight() const { return menuHeightFor(m_options.size()); }
    bool showsScrollIndicators() const { return m_options.size() >= 9; }
    int count() const { return int(m_options.size()); }

    // Opens on the current value's row (the first row when no option has the value).
    Q_INVOKABLE void openMenu();
    // A click on the trigger.
    Q_INVOKABLE void toggleMenu();
    // Hands the option at `index` to the owner (also when it is already the value), closes the
    // menu and gives the trigger the keyboard; an index out of range does nothing.
    Q_INVOKABLE void commit(int index);
    // Down Arrow, Return or Space on the focused trigger: opens a closed, enabled select.
    Q_INVOKABLE bool handleTriggerKey();
    // A key pressed while the menu is open, by its Qt key code; true when it is taken.
    Q_INVOKABLE bool handleMenuKey(int key);

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

Q_SIGNALS:
    void valueChanged();
    void optionsChanged();
    void disabledChanged();
    void isOpenChanged();
    void activeIndexChanged();
    void widthsChanged();
    void selectedLabelChanged();
    // The user chose this option's value.
    void changeRequested(const QString &value);
    // The trigger should take the keyboard focus (after a commit or Escape).
    void focusTrigger();

private:
    int indexOfValue() const;
    void rowsChanged(const QList<int> &roles);

    QString m_value;
    QList<SettingsSelectOption> m_options;
    bool m_disabled = false;
    bool m_isOpen = false;
    int m_activeIndex = 0;
    double m_labelWidth = 0;
    double m_optionsWidth = 0;
};

} // namespace vesko
