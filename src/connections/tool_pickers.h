#pragma once

#include "model/integration_records.h"

#include <QList>
#include <QString>

#include <optional>

// The rules of a connected tool's two pickers: its default target (a team, project, repository
// or channel, loaded from the tool's directory) and its access level. The pickers only report a
// choice; the page sends it to the service.
namespace vesko {

// The loaded targets with the tool's current default merged in: a default that the directory
// no longer lists (or that has not loaded yet) is kept as the last entry, so that it stays
// selected; nothing loaded and no default gives an empty list.
QList<ToolTargetOption> targetOptions(const std::optional<QList<ToolTargetOption>> &loaded,
                                      const std::optional<ToolTarget> &including);

// "Default team", "Default project", "Default repository", "Default channel".
QString targetPickerLabel(ToolProvider provider);
// The picker's first entry, which stands for no default target ("First team", "Ask each
// time" …), and "Loading…" while the list loads.
QString targetPickerFirstChoice(ToolProvider provider, bool loading);

// What choosing the entry `chosenId` reports: nothing when it is already the selected one;
// otherwise the first option with that id, or no target (the first entry's empty id, or an id
// that is not listed).
struct TargetChoice
{
    std::optional<ToolTargetOption> option;
};
std::optional<TargetChoice> targetChoice(const QString &chosenId, const QString &selectedId,
                                         const QList<ToolTargetOption> &options);

// "Read and post" for a chat tool, "Read and create" for any other (one without a category
// too); "Read only".
QString accessMenuText(ToolAccess access, std::optional<ToolCategory> category);
// The access picker's help text.
QString accessDescription(ToolAccess access, std::optional<ToolCategory> category);
// The level to report, or nothing when it is the tool's level already.
std::optional<ToolAccess> accessChoice(ToolAccess chosen, ToolAccess current);

} // namespace vesko
