#pragma once

#include <QDateTime>
#include <QString>

namespace vesko::devservice {

class DevAgent;

// Gives a user's Act thread a few days of history to look at: multi-part replies, a message that
// quotes an earlier one, reactions, a photo and a PDF. Times count back from `now`.
void seedActThread(DevAgent &agent, const QString &userId, const QDateTime &now);

} // namespace vesko::devservice
