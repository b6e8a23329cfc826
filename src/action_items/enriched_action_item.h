#pragma once

#include "model/note_record.h"

#include <QString>
#include <QStringList>

#include <optional>

namespace vesko {

// One action item as the hub lists it: the item exactly as its note holds it, with what the hub
// shows of its meeting (title, date, recording, speakers), its cleaned text, its status and the
// context line and moment of the recording where it was said.
struct EnrichedActionItem
{
    ActionItem item;
    QString text; // never empty
    QString noteId;
    QString noteTitle;
    QString noteDate; // the note's creation date as the service sent it
    QString noteAudioPath;
    double noteDuration = 0;
    QStringList noteSpeakers;
    ActionItem::Status computedStatus = ActionItem::Status::todo;
    QString snippet;
    double timestamp = 0;

    // The separator of the two ids in an item's key: the unit separator, which neither id holds.
    static constexpr QChar keySeparator = QChar(0x1F);
    static QString keyOf(const QString &noteId, const QString &itemId)
    {
        return noteId + keySeparator + itemId;
    }

    // The note id, U+001F and the item id: the item's identity across refreshes, the key of its
    // pending toggle, of its open assignee menu and of the player's track.
    QString id() const { return keyOf(noteId, item.id); }
    // The owner label without surrounding blanks; none when nothing remains.
    std::optional<QString> assignee() const;
    // The names the item's assignee picker offers: "You", the meeting's speakers, the current
    // assignee; each once, first place kept, no empty names.
    QStringList assigneeOptions() const;
    // Done as stored: the flag, or a done status.
    bool isStoredDone() const { return item.done || computedStatus == ActionItem::Status::done; }

    friend bool operator==(const EnrichedActionItem &, const EnrichedActionItem &) = default;
};

// Whose items the hub lists: everyone's, the user's, nobody's, or one named person's.
struct ActionItemAssigneeFilter
{
    enum class Kind { all, me, unassigned, person };

    Kind kind = Kind::all;
    QString name; // the person's name; empty for the other kinds

    static ActionItemAssigneeFilter all() { return {}; }
    static ActionItemAssigneeFilter me() { return { Kind::me, {} }; }
    static ActionItemAssigneeFilter unassigned() { return { Kind::unassigned, {} }; }
    static ActionItemAssigneeFilter person(QString name)
    {
        return { Kind::person, std::move(name) };
    }

    static QString rawValue(Kind kind);
    static std::optional<Kind> kindFromRawValue(QStringView raw);
    // "Everyone", "You", "Unassigned" or the person's name.
    QString title() const;

    friend bool operator==(const ActionItemAssigneeFilter &, const ActionItemAssigneeFilter &)
        = default;
};

// Whether an owner label names the user: "you" or "me" in any letter case, blanks around ignored.
bool namesTheUser(const QString &label);

} // namespace vesko
