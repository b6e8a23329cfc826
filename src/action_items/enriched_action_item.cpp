#include "action_items/enriched_action_item.h"

namespace vesko {

std::optional<QString> EnrichedActionItem::assignee() const
{
    if (!item.ownerLabel)
        return std::nullopt;
    QString trimmed = item.ownerLabel->trimmed();
    if (trimmed.isEmpty())
        return std::nullopt;
    return trimmed;
}

QStringList EnrichedActionItem::assigneeOptions() const
{
    QStringList options;
    const auto take = [&](const QString &name) {
        if (!name.isEmpty() && !options.contains(name))
            options.append(name);
    };
    take(QStringLiteral("You"));
    for (const QString &speaker : noteSpeakers)
        take(speaker);
    if (const std::optional<QString> owner = assignee())
        take(*owner);
    return options;
}

QString ActionItemAssigneeFilter::rawValue(Kind kind)
{
    switch (kind) {
    case Kind::all:
        return QStringLiteral("all");
    case Kind::me:
        return QStringLiteral("me");
    case Kind::unassigned:
        return QStringLiteral("unassigned");
    case Kind::person:
        return QStringLiteral("person");
    }
    return QStringLiteral("all");
}

std::optional<ActionItemAssigneeFilter::Kind>
ActionItemAssigneeFilter::kindFromRawValue(QStringView raw)
{
    for (Kind kind : { Kind::all, Kind::me, Kind::unassigned, Kind::person }) {
        if (raw == rawValue(kind))
            return kind;
    }
    return std::nullopt;
}

QString ActionItemAssigneeFilter::title() const
{
    switch (kind) {
    case Kind::all:
        return QStringLiteral("Everyone");
    case Kind::me:
        return QStringLiteral("You");
    case Kind::unassigned:
        return QStringLiteral("Unassigned");
    case Kind::person:
        return name;
    }
    return {};
}

bool namesTheUser(const QString &label)
{
    const QString folded = label.trimmed().toLower();
    return folded == QLatin1String("you") || folded == QLatin1String("me");
}

} // namespace vesko
