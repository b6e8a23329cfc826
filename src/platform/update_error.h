#pragma once

#include <QString>

namespace vesko {

// An error of the update engine, as its callbacks report it: a domain, a code and the sentence
// the user sees unchanged. The engine's own domain has one code that is no failure at all: the
// feed holds no version newer than the running build.
struct UpdateError
{
    enum Code {
        noNewerVersion = 1001,
        insecureFeed = 2001,
        insecureRedirect,
        feedUnreachable,
        feedUnreadable,
        tooLarge,
        downloadFailed,
        signatureInvalid,
        archiveInvalid,
        versionMismatch,
        notInstallable,
        installFailed,
        invalidConfiguration,
    };

    static QString engineDomain() { return QStringLiteral("ai.tarnwick.app.Update"); }
    static UpdateError make(Code code, const QString &message)
    {
        return UpdateError { engineDomain(), code, message };
    }

    QString domain;
    int code = 0;
    QString message;

    const QString &localizedDescription() const { return message; }
    bool isNoNewerVersion() const { return domain == engineDomain() && code == noNewerVersion; }
};

} // namespace vesko
