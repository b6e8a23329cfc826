#include "platform/login_item.h"

#include "platform/user_defaults.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QSaveFile>
#include <QStandardPaths>

namespace vesko {

Q_LOGGING_CATEGORY(lcLoginItem, "ai.tarnwick.app.LoginItem")

QString loginItemPath()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)
        + QStringLiteral("/autostart/ai.tarnwick.app.desktop");
}

bool isOpenAtLogin()
{
    const QString path = loginItemPath();
    if (!QFileInfo::exists(path))
        return false;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    bool inEntry = false;
    while (!file.atEnd()) {
        const QByteArray line = file.readLine().trimmed();
        if (line.startsWith('['))
            inEntry = line == "[Desktop Entry]";
        else if (inEntry && line.startsWith("Hidden") && line.contains('='))
            if (line.mid(line.indexOf('=') + 1).trimmed() == "true")
                return false;
    }
    return true;
}

QString autostartExecLine(const QString &program)
{
    // Quoted argument: `"`, backquote, `$` and `\` take a backslash; then the string value's own
    // escaping doubles every backslash, and a literal "%" is written "%%".
    QString quoted;
    for (const QChar c : program) {
        if (c == u'"' || c == u'`' || c == u'$' || c == u'\\')
            quoted += u'\\';
        quoted += c;
    }
    quoted.replace(QLatin1String("\\"), QLatin1String("\\\\"));
    quoted.replace(QLatin1String("%"), QLatin1String("%%"));
    return u'"' + quoted + u'"';
}

void setOpenAtLogin(bool on)
{
    const QString path = loginItemPath();
    if (!on) {
        if (QFileInfo::exists(path) && !QFile::remove(path))
            qCWarning(lcLoginItem) << "could not remove the autostart entry";
        return;
    }
    if (!QDir().mkpath(QFileInfo(path).absolutePath())) {
        qCWarning(lcLoginItem) << "could not create the autostart folder";
        return;
    }
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        qCWarning(lcLoginItem) << "could not write the autostart entry";
        return;
    }
    const QString exec = autostartExecLine(QCoreApplication::applicationFilePath());
    const QString entry = QStringLiteral("[Desktop Entry]\n"
                                         "Type=Application\n"
                                         "Name=Vesko\n"
                                         "Icon=ai.tarnwick.app\n"
                                         "Exec=%1\n"
                                         "Terminal=false\n"
                                         "X-GNOME-Autostart-enabled=true\n")
                              .arg(exec);
    file.write(entry.toUtf8());
    if (!file.commit())
        qCWarning(lcLoginItem) << "could not save the autostart entry";
}

void registerLoginItemOnFirstLaunch(UserDefaults &defaults)
{
    const QString key = QString::fromLatin1(kOpenAtLoginConfiguredKey);
    if (defaults.boolValue(key, false))
        return;
    defaults.setValue(key, true);
    setOpenAtLogin(true);
}

} // namespace vesko
