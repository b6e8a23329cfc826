#pragma once

#include <QHash>
#include <QObject>
#include <QSet>
#include <QtQml/qqmlregistration.h>

namespace vesko {

// Tells the items around a settings select that its menu is open: the select sets `open` on
// itself, and every item above it whose `anyOpen` is read sees true while a select below it has
// its menu open. The settings row rises above the rows below it with it, and the settings modal
// leaves Escape to the open menu.
class SettingsMenuOpen : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Attached to items: SettingsMenuOpen.open, SettingsMenuOpen.anyOpen")
    QML_ATTACHED(SettingsMenuOpen)

    Q_PROPERTY(bool open READ open WRITE setOpen NOTIFY openChanged)
    Q_PROPERTY(bool anyOpen READ anyOpen NOTIFY anyOpenChanged)

public:
    explicit SettingsMenuOpen(QObject *attachee);
    ~SettingsMenuOpen() override;

    static SettingsMenuOpen *qmlAttachedProperties(QObject *object);

    bool open() const { return m_open; }
    void setOpen(bool open);
    bool anyOpen() const { return !m_openSources.isEmpty(); }

Q_SIGNALS:
    void openChanged();
    void anyOpenChanged();

private:
    void noteSource(SettingsMenuOpen *source, bool open);
    void tellAncestors(bool open);

    QObject *m_attachee;
    bool m_open = false;
    QSet<SettingsMenuOpen *> m_openSources;
    QHash<SettingsMenuOpen *, QMetaObject::Connection> m_sourceConnections;
};

} // namespace vesko
