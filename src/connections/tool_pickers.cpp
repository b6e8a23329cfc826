#include "connections/tool_pickers.h"

#include <algorithm>

namespace vesko {

using namespace Qt::StringLiterals;

namespace {

QString verb(std::optional<ToolCategory> category)
{
    return category == ToolCategory::chat ? u"post"_s : u"create"_s;
}

} // namespace

QList<ToolTargetOption> targetOptions(const std::optional<QList<ToolTargetOption>> &loaded,
                                      const std::optional<ToolTarget> &including)
{
    QList<ToolTargetOption> options = loaded.value_or(QList<ToolTargetOption>());
    if (!including)
        return options;
    const bool listed
        = std::any_of(options.cbegin(), options.cend(),
                      [&](const ToolTargetOption &option) { return option.id == including->id; });
    if (!listed)
        options.append(ToolTargetOption { including->id, including->name, std::nullopt });
    return options;
}

QString targetPickerLabel(ToolProvider provider)
{
    switch (provider) {
    case ToolProvider::linear:
        return u"Default team"_s;
    case ToolProvider::asana:
    case ToolProvider::jira:
        return u"Default project"_s;
    case ToolProvider::github:
        return u"Default repository"_s;
    case ToolProvider::slack:
        return u"Default channel"_s;
    }
    return {};
}

QString targetPickerFirstChoice(ToolProvider provider, bool loading)
{
    if (loading)
        return u"Loading\u2026"_s;
    switch (provider) {
    case ToolProvider::linear:
        return u"First team"_s;
    case ToolProvider::asana:
        return u"My tasks"_s;
    case ToolProvider::jira:
        return u"First project"_s;
    case ToolProvider::github:
        return u"Most recently active"_s;
    case ToolProvider::slack:
        return u"Ask each time"_s;
    }
    return {};
}

std::optional<TargetChoice> targetChoice(const QString &chosenId, const QString &selectedId,
                                         const QList<ToolTargetOption> &options)
{
    if (chosenId == selectedId)
        return std::nullopt;
    const auto found
        = std::find_if(options.cbegin(), options.cend(),
                       [&](const ToolTargetOption &option) { return option.id == chosenId; });
    if (found == options.cend())
        return TargetChoice {};
    return TargetChoice { *found };
}

QString accessMenuText(ToolAccess access, std::optional<ToolCategory> category)
{
    if (access == ToolAccess::readOnly)
        return u"Read only"_s;
    return category == ToolCategory::chat ? u"Read and post"_s : u"Read and create"_s;
}

QString accessDescription(ToolAccess access, std::optional<ToolCategory> category)
{
    if (access == ToolAccess::readWrite)
        return u"Vesko reads it, and "_s + verb(category) + u"s there only after you approve."_s;
    return u"Vesko reads it to answer your questions, and never "_s + verb(category)
        + u"s anything there."_s;
}

std::optional<ToolAccess> accessChoice(ToolAccess chosen, ToolAccess current)
{
    if (chosen == current)
        return std::nullopt;
    return chosen;
}

} // namespace vesko
