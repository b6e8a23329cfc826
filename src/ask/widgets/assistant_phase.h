#pragma once

#include <QString>
#include <QStringView>

#include <optional>

namespace vesko {

// How an assistant turn is drawn: the thinking indicator before its first text, the streaming
// cursor while text arrives, the finished answer afterwards. Views read the raw value.
enum class AssistantPhase { thinking, streaming, settled };

// "thinking", "streaming", "settled".
QString rawValue(AssistantPhase phase);
std::optional<AssistantPhase> assistantPhaseFromRawValue(QStringView raw);

} // namespace vesko
