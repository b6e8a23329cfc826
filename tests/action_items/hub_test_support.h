#pragma once

#include "action_items/enriched_action_item.h"
#include "model/note_record.h"
#include "support/text_printers.h"

#include <QString>
#include <QStringList>

#include <optional>
#include <ostream>

namespace vesko::test {

// A note of the hub's tests: a title, a creation date and the given action items.
inline Note hubNote(const QString &id, const QString &createdAt, QList<ActionItem> items,
                    const QString &title = QStringLiteral("Weekly sync"))
{
    Note note;
    note.id = id;
    note.title = title;
    note.createdAt = createdAt;
    note.durationSeconds = 600;
    note.actionItems = std::move(items);
    return note;
}

inline ActionItem hubItem(const QString &id, const QString &text,
                          std::optional<QString> owner = std::nullopt, bool done = false,
                          std::optional<ActionItem::Status> status = std::nullopt)
{
    ActionItem item;
    item.id = id;
    item.text = text;
    item.ownerLabel = std::move(owner);
    item.done = done;
    item.status = status;
    return item;
}

inline TranscriptSegment turn(double start, const QString &text)
{
    return TranscriptSegment { QStringLiteral("s1"), start, std::nullopt, text };
}

// An enriched item as the filters and groups see it.
inline EnrichedActionItem enriched(const QString &noteId, const QString &itemId,
                                   const QString &text, std::optional<QString> owner = std::nullopt,
                                   const QString &noteTitle = QStringLiteral("Weekly sync"),
                                   const QString &noteDate = QStringLiteral("2026-03-04T10:00:00Z"),
                                   bool done = false)
{
    EnrichedActionItem item;
    item.item = hubItem(itemId, text, std::move(owner), done);
    item.text = text;
    item.noteId = noteId;
    item.noteTitle = noteTitle;
    item.noteDate = noteDate;
    item.computedStatus = done ? ActionItem::Status::done : ActionItem::Status::todo;
    return item;
}

} // namespace vesko::test
