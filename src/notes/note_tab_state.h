#pragma once

#include "model/note_record.h"

#include <QString>

#include <optional>

namespace vesko {

class WorkspaceStore;
struct RegeneratingTemplate;

// The document tabs of one note resolved against the store's active tab key ("transcript",
// "summary" or "summary:<id>") and the summary being written, if any.
struct NoteTabState
{
    QString resolved = QStringLiteral("summary");
    std::optional<NoteSummary> activeGeneratedSummary;
    std::optional<QString> pendingAppendTab;
    std::optional<QString> pendingAppendName;
    bool isRegeneratingActiveTab = false;
    std::optional<QString> regeneratingName;
    bool showSummaryGenerate = false;
    bool showsTranscript = false;

    static NoteTabState resolve(const Note &note, const WorkspaceStore &store);
    // The same from the values the store would give; pure, for tables of cases.
    static NoteTabState resolve(const Note &note, const QString &activeNoteTab,
                                const std::optional<RegeneratingTemplate> &regenerating,
                                bool isOwnNote);

    friend bool operator==(const NoteTabState &, const NoteTabState &) = default;
};

} // namespace vesko
