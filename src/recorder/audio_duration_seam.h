#pragma once

#include <QCoro/QCoroTask>
#include <QString>

#include <functional>

namespace vesko {

// Measures an imported file in whole seconds (0 when it cannot tell) away from the main thread.
// The audio library's audioDurationSeconds is meant to sit here; the import goes through this
// hook so that it can be swapped in (and so that tests can give a known length). Until then the
// hook answers 0, which the import already handles: the file is uploaded with no duration.
using AudioDurationReader = std::function<QCoro::Task<int>(QString path)>;
AudioDurationReader &audioDurationReader();

} // namespace vesko
