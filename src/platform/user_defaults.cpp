/*
 * Wraps a QSettings INI file so that writes are announced and typed reads cope with how INI text
 * loses types. Reads go straight to QSettings, with no cache here, so a valueChanged handler that
 * reads the key back sees the new state.
 */
#include "platform/user_defaults.h"

#include <QDir>
#include <QStandardPaths>

namespace vesko {

UserDefaults *UserDefaults::standard()
{
    // Built on the first call and kept by a static pointer without a parent, so it is not
    // destroyed at exit.
    static UserDefaults *defaults = [] {
        const QString folder
            = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)
            + QStringLiteral("/ai.tarnwick.app");
        // QSettings needs a folder it can write to, so the path is made before the file is opened.
        QDir().mkpath(folder);
        return new UserDefaults(folder + QStringLiteral("/defaults.ini"));
    }();
    return defaults;
}

UserDefaults::UserDefaults(const QString &iniPath, QObject *parent)
    : QObject(parent)
    , m_settings(std::make_unique<QSettings>(iniPath, QSettings::IniFormat))
{
}

UserDefaults::~UserDefaults() = default;

QVariant UserDefaults::value(const QString &key) const
{
    return m_settings->value(key);
}

bool UserDefaults::contains(const QString &key) const
{
    return m_settings->contains(key);
}

void UserDefaults::setValue(const QString &key, const QVariant &value)
{
    m_settings->setValue(key, value);
    // Emitted after the store, and also when the new value equals the old one; callers that want
    // silence must compare first.
    Q_EMIT valueChanged(key);
}

void UserDefaults::remove(const QString &key)
{
    m_settings->remove(key);
    Q_EMIT valueChanged(key);
}

QString UserDefaults::string(const QString &key, const QString &fallback) const
{
    return optionalString(key).value_or(fallback);
}

std::optional<QString> UserDefaults::optionalString(const QString &key) const
{
    const QVariant stored = m_settings->value(key);
    if (!stored.isValid() || stored.typeId() != QMetaType::QString)
        return std::nullopt;
    return stored.toString();
}

bool UserDefaults::boolValue(const QString &key, bool fallback) const
{
    const QVariant stored = m_settings->value(key);
    if (!stored.isValid())
        return fallback;
    if (stored.typeId() == QMetaType::Bool)
        return stored.toBool();
    // The INI format hands every value back as text.
    const QString text = stored.toString();
    if (text == QLatin1String("true"))
        return true;
    if (text == QLatin1String("false"))
        return false;
    // Text other than these exact lowercase words, such as "1" or "TRUE", counts as no answer.
    return fallback;
}

QStringList UserDefaults::stringList(const QString &key) const
{
    const QVariant stored = m_settings->value(key);
    if (stored.typeId() == QMetaType::QStringList)
        return stored.toStringList();
    // A list of one entry reads back from an INI file as a plain string, so it is wrapped into a
    // list again.
    if (stored.typeId() == QMetaType::QString)
        return { stored.toString() };
    return {};
}

void UserDefaults::sync()
{
    m_settings->sync();
}

QString UserDefaults::fileName() const
{
    return m_settings->fileName();
}

} // namespace vesko
