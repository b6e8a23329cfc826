// vesko-callback: what the desktop runs for an "ai.tarnwick.app:" address, the callback of a
// provider's sign-in in the browser. It hands the address to the running Vesko, whose waiting
// connect takes it, and exits; it builds no GUI and loads no more than Qt Core and Qt Network.
// When no Vesko runs it starts one, as its launcher would, without the address: a fresh start has
// no sign-in waiting for it.
#include "platform/single_instance.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <limits.h>
#include <unistd.h>

namespace {

constexpr auto kCallbackScheme = "ai.tarnwick.app";
// The running process takes no longer callback either.
constexpr qsizetype kMaximumCallbackLength = 8 * 1024;

// Only an address of our scheme is handed over: this program is the handler of that scheme and of
// nothing else, so any other argument is not a callback and goes nowhere.
bool isCallback(const QString &argument)
{
    if (argument.size() > kMaximumCallbackLength)
        return false;
    const QUrl url(argument, QUrl::StrictMode);
    return url.isValid()
        && url.scheme().compare(QLatin1String(kCallbackScheme), Qt::CaseInsensitive) == 0;
}

// The application installed beside this program (in the build tree too), else `vesko` on the path.
[[noreturn]] void startTheApplication()
{
    char self[PATH_MAX];
    const ssize_t length = ::readlink("/proc/self/exe", self, sizeof self - 1);
    if (length > 0) {
        self[length] = '\0';
        QByteArray sibling(self, length);
        sibling.truncate(sibling.lastIndexOf('/') + 1);
        sibling += "vesko";
        if (::access(sibling.constData(), X_OK) == 0) {
            char *const arguments[] = { sibling.data(), nullptr };
            ::execv(sibling.constData(), arguments);
        }
    }
    char program[] = "vesko";
    char *const arguments[] = { program, nullptr };
    ::execvp(program, arguments);
    std::fprintf(stderr, "vesko-callback: cannot start vesko: %s\n", std::strerror(errno));
    std::_Exit(127);
}

} // namespace

int main(int argc, char *argv[])
{
    QStringList callbacks;
    for (int i = 1; i < argc; ++i) {
        const QString argument = QString::fromLocal8Bit(argv[i]);
        if (isCallback(argument))
            callbacks.append(argument);
    }
    switch (vesko::SingleInstance::forward(callbacks)) {
    case vesko::SingleInstance::Role::Forwarded:
        return 0;
    case vesko::SingleInstance::Role::Unresponsive:
        std::fprintf(stderr, "Vesko is already running but does not respond.\n");
        return 1;
    case vesko::SingleInstance::Role::Primary:
        break;
    }
    startTheApplication();
}
