#pragma once

#include <QString>

namespace vesko {

class UserDefaults;

// Starting at login through an XDG autostart entry ($XDG_CONFIG_HOME/autostart). The entry is
// ours alone: "on" means it exists and is not hidden.
QString loginItemPath();
bool isOpenAtLogin();
// Writes (atomically) or removes the entry; failures are dropped, callers read isOpenAtLogin().
void setOpenAtLogin(bool on);
// Registers once per user: the flag is set before the attempt, so a failure is not retried and
// a user who switched it off is not registered again.
void registerLoginItemOnFirstLaunch(UserDefaults &defaults);

// The Exec line of the entry for a program path, quoted as desktop entries require.
QString autostartExecLine(const QString &program);

inline constexpr const char *kOpenAtLoginConfiguredKey = "openAtLogin.configured";

} // namespace vesko
