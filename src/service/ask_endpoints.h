#pragma once

#include "model/conversation_records.h"

#include <optional>

namespace vesko {

// How an Ask exchange is to be stored: the conversation to continue (none starts one) and the
// filters of the question.
struct AskPersistence
{
    std::optional<QString> conversationId;
    std::optional<ConversationScope> scope;
};

} // namespace vesko
