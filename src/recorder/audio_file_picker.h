#pragma once

#include <QStringList>
#include <QUrl>

#include <functional>

namespace vesko {

// The open panel of the import: one existing file, no folders, offered through the name filters
// given; `picked` is called with the chosen file, and not at all when the panel is cancelled.
// It never blocks: the panel is window-modal on the focused window (application-modal without
// one) and reports back from the event loop. Qt's file dialog stands in for the system's, so the
// desktop's own dialog shows when the platform theme provides one. Tests replace it.
using AudioFilePicker
    = std::function<void(const QStringList &nameFilters, std::function<void(const QUrl &)> picked)>;
AudioFilePicker &audioFilePicker();

} // namespace vesko
