#include "platform/app_paths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <sys/stat.h>

namespace vesko::AppPaths {

namespace {

QString &supportOverride()
{
    static QString path;
    return path;
}

QString &temporaryOverride()
{
    static QString path;
    return path;
}

QString ensurePrivateFolder(const QString &path)
{
    QDir().mkpath(path);
    ::chmod(QFile::encodeName(path).constData(), S_IRWXU);
    return path;
}

} // namespace

QString applicationSupport()
{
    if (!supportOverride().isEmpty())
        return ensurePrivateFolder(supportOverride());
    const QString base = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    return ensurePrivateFolder(base + QStringLiteral("/ai.tarnwick.app"));
}

QString runtime()
{
    QString base = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (base.isEmpty() || !QFileInfo(base).isDir())
        base = QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation);
    return ensurePrivateFolder(base + QStringLiteral("/ai.tarnwick.app"));
}

QString temporary()
{
    if (!temporaryOverride().isEmpty())
        return ensurePrivateFolder(temporaryOverride());
    return ensurePrivateFolder(runtime() + QStringLiteral("/tmp"));
}

void setRootsForTesting(const QString &support, const QString &temp)
{
    supportOverride() = support;
    temporaryOverride() = temp;
}

bool isSafeFileName(const QString &name)
{
    return !name.isEmpty() && name != QLatin1String(".") && name != QLatin1String("..")
        && !name.contains(QLatin1Char('/')) && !name.contains(QChar(0));
}

} // namespace vesko::AppPaths
