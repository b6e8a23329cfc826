#pragma once

#include <QObject>
#include <QSettings>
#include <QVariant>

#include <memory>

namespace vesko {

// The application's local preferences ("vesko.themePreference", "meetingDetection.enabled" …),
// kept as an INI file under the XDG config folder. Every write emits valueChanged, which
// observers of a key rely on.
class UserDefaults : public QObject
{
    Q_OBJECT
public:
    // The process-wide defaults, stored in "<XDG config>/ai.tarnwick.app/defaults.ini".
    static UserDefaults *standard();

    // Defaults in a file of the caller's choice (tests use a temporary folder).
    explicit UserDefaults(const QString &iniPath, QObject *parent = nullptr);
    ~UserDefaults() override;

    Q_INVOKABLE QVariant value(const QString &key) const;
    Q_INVOKABLE bool contains(const QString &key) const;
    Q_INVOKABLE void setValue(const QString &key, const QVariant &value);
    Q_INVOKABLE void remove(const QString &key);

    // Typed reads: a missing key or a stored value of another type gives the fallback.
    QString string(const QString &key, const QString &fallback = {}) const;
    std::optional<QString> optionalString(const QString &key) const;
    bool boolValue(const QString &key, bool fallback) const;
    QStringList stringList(const QString &key) const;

    void sync();
    QString fileName() const;

Q_SIGNALS:
    void valueChanged(const QString &key);

private:
    std::unique_ptr<QSettings> m_settings;
};

} // namespace vesko
