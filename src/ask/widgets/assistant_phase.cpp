#include "ask/widgets/assistant_phase.h"

namespace vesko {

QString rawValue(AssistantPhase phase)
{
    switch (phase) {
    case AssistantPhase::thinking:
        return QStringLiteral("thinking");
    case AssistantPhase::streaming:
        return QStringLiteral("streaming");
    case AssistantPhase::settled:
        break;
    }
    return QStringLiteral("settled");
}

std::optional<AssistantPhase> assistantPhaseFromRawValue(QStringView raw)
{
    for (const AssistantPhase phase :
         { AssistantPhase::thinking, AssistantPhase::streaming, AssistantPhase::settled }) {
        if (raw == rawValue(phase))
            return phase;
    }
    return std::nullopt;
}

} // namespace vesko
