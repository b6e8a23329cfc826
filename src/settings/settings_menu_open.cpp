#include "settings/settings_menu_open.h"

#include <QQuickItem>
#include <QtQml/qqml.h>

namespace vesko {

SettingsMenuOpen::SettingsMenuOpen(QObject *attachee)
    : QObject(attachee)
    , m_attachee(attachee)
{
}

SettingsMenuOpen::~SettingsMenuOpen() = default;

SettingsMenuOpen *SettingsMenuOpen::qmlAttachedProperties(QObject *object)
{
    return new SettingsMenuOpen(object);
}

void SettingsMenuOpen::setOpen(bool open)
{
    if (m_open == open)
        return;
    m_open = open;
    Q_EMIT openChanged();
    tellAncestors(open);
}

void SettingsMenuOpen::tellAncestors(bool open)
{
    // The item itself and each item above it that asked (its attached object exists).
    for (auto *item = qobject_cast<QQuickItem *>(m_attachee); item; item = item->parentItem()) {
        auto *attached = qobject_cast<SettingsMenuOpen *>(
            qmlAttachedPropertiesObject<SettingsMenuOpen>(item, false));
        if (attached)
            attached->noteSource(this, open);
    }
}

void SettingsMenuOpen::noteSource(SettingsMenuOpen *source, bool open)
{
    const bool before = anyOpen();
    if (open && !m_openSources.contains(source)) {
        // A select that goes away with its menu open closes it for everyone above. (The item's
        // own attached object goes with the item, and with it all it knows.)
        const QMetaObject::Connection gone = source == this
            ? QMetaObject::Connection()
            : connect(source, &QObject::destroyed, this, [this, source] {
                  const bool was = anyOpen();
                  m_openSources.remove(source);
                  m_sourceConnections.remove(source);
                  if (was != anyOpen())
                      Q_EMIT anyOpenChanged();
              });
        m_openSources.insert(source);
        m_sourceConnections.insert(source, gone);
    } else if (!open) {
        m_openSources.remove(source);
        disconnect(m_sourceConnections.take(source));
    }
    if (before != anyOpen())
        Q_EMIT anyOpenChanged();
}

} // namespace vesko
