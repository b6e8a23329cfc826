#pragma once

#include "model/note_record.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace vesko {

// One page of the change feed.
struct ChangesPage
{
    QList<Note> notes;
    QStringList deletedIds;
    QString cursor;
    bool hasMore = false;

    bool operator==(const ChangesPage &) const = default;
};

// A regenerated note and the id of the summary that was written.
struct RegenerateResult
{
    Note note;
    std::optional<QString> summaryId;

    bool operator==(const RegenerateResult &) const = default;
};

} // namespace vesko
