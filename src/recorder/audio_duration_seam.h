#pragma once

#include <QCoro/QCoroTask>
#include <QString>

#include <functional>

namespace vesko {

// Measures an imported file in whole seconds (0 when it cannot tell) away from the main thread,
// with the audio library's audioDurationSeconds. The import goes through this hook so that tests
// can give a known length.
using AudioDurationReader = std::function<QCoro::Task<int>(QString path)>;
AudioDurationReader &audioDurationReader();

} // namespace vesko
