#pragma once

#include "model/conversation_records.h"

#include <QByteArray>
#include <QJsonObject>

#include <exception>
#include <optional>

namespace vesko {

// An attachment's bytes as the service stored them.
struct AgentAttachmentData
{
    QByteArray data;
    std::optional<QString> mimeType;
};

// The body of a reaction to one part of an Act message; "reaction" is null when it is removed.
QJsonObject agentReactionBody(const std::optional<QString> &reaction, int part);

// The error of a failed attachment upload.
std::exception_ptr attachmentUploadError(int status, const QByteArray &body);

// The plan-state body: "planState" and, with a result, "doneInfo".
QJsonObject planStateBody(PlanState state, const std::optional<PlanDoneInfo> &doneInfo);

} // namespace vesko
