#pragma once

#include "act/act_plan_note_marks.h"

#include <QHash>
#include <QSet>
#include <QString>

#include <optional>

namespace vesko {

// What the thread is carrying out, plan by plan. Each plan runs at most once at a time, and
// only the run that started a plan's work may end it: two plans in flight never clear each
// other's state, and a plan whose work is still under way cannot be approved again.
//
// It also keeps the id under which a plan's note is saved, the same on every attempt, so that
// saving the note again (a retry after a lost reply) lands on the same note instead of a copy.
// What outlives this thread (the notes that may exist of plans the service named) is in the
// account's marks, handed in by the caller.
class ActPlanRuns
{
public:
    enum class Kind {
        savingNote,
        executing,
        // The e-mail draft is with the desktop's opener, or was handed over moments ago.
        handingOff,
    };

    // Proof of one started run; ending a plan takes the ticket its run was given.
    struct Ticket
    {
        QString messageId;
        quint64 serial = 0;
    };

    // Marks the plan as running; none when it already runs, whatever its kind of work.
    std::optional<Ticket> begin(const QString &messageId, Kind kind);
    // Ends the run the ticket was given for; a later run of the same plan is left alone. True
    // when something changed.
    bool end(const Ticket &ticket);

    bool isRunning(const QString &messageId) const { return m_running.contains(messageId); }
    std::optional<Kind> kindOf(const QString &messageId) const;
    // Some plan runs work of this kind.
    bool any(Kind kind) const;
    bool isEmpty() const { return m_running.isEmpty(); }

    // The id of the note this plan saves, the same on every call: the one the marks hold for
    // the plan, else derived from the plan's id on the service when it has one (so another
    // screen of the thread, or a later start, finds the same), otherwise made at random the
    // first time. A plan the service has not named is met by this thread only: its id needs
    // keeping no longer than the thread.
    QString noteId(const QString &messageId, const std::optional<QString> &serverId,
                   const ActPlanNoteMarks &marks = {});
    // Whether the service may hold this plan's note already: a save of it ended without an
    // answer that settled it (the connection dropped, no answer, an answer that did not read, a
    // failure of the service itself), in this thread or, for a plan the service named, whenever
    // the marks recorded it. Saving it again must then look first.
    bool noteMayExist(const QString &messageId, const std::optional<QString> &serverId,
                      const ActPlanNoteMarks &marks) const;
    // In this thread; the marks on disk are kept by the save itself.
    void setNoteMayExist(const QString &messageId, bool mayExist);

private:
    struct Run
    {
        Kind kind;
        quint64 serial;
    };

    QHash<QString, Run> m_running;
    QHash<QString, QString> m_noteIds;
    QSet<QString> m_uncertainNotes;
    quint64 m_lastSerial = 0;
};

} // namespace vesko
