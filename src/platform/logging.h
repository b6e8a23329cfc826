#pragma once

#include <QLoggingCategory>

// Every component logs under "ai.tarnwick.app.<Category>". Tokens, cookies, e-mail addresses and
// note text never reach a log line, whatever the level.
#define VESKO_DECLARE_LOGGING_CATEGORY(name) Q_DECLARE_LOGGING_CATEGORY(name)
#define VESKO_LOGGING_CATEGORY(name, component)                                                    \
    Q_LOGGING_CATEGORY(name, "ai.tarnwick.app." component)
