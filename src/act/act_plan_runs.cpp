#include "act/act_plan_runs.h"

#include <QUuid>

#include <algorithm>

namespace vesko {

using namespace Qt::StringLiterals;

namespace {

// The namespace of the name-based ids of notes saved from plans; any fixed value would do, but
// it must never change, or a plan approved before and after an update would save two notes.
const QUuid kPlanNoteNamespace(u"6f1d3c2a-8b7e-4f45-9a1c-5e2d7b0c4a19"_s);

} // namespace

std::optional<ActPlanRuns::Ticket> ActPlanRuns::begin(const QString &messageId, Kind kind)
{
    if (m_running.contains(messageId))
        return std::nullopt;
    const quint64 serial = ++m_lastSerial;
    m_running.insert(messageId, { kind, serial });
    return Ticket { messageId, serial };
}

bool ActPlanRuns::end(const Ticket &ticket)
{
    const auto found = m_running.constFind(ticket.messageId);
    if (found == m_running.cend() || found->serial != ticket.serial)
        return false;
    m_running.erase(found);
    return true;
}

std::optional<ActPlanRuns::Kind> ActPlanRuns::kindOf(const QString &messageId) const
{
    const auto found = m_running.constFind(messageId);
    if (found == m_running.cend())
        return std::nullopt;
    return found->kind;
}

bool ActPlanRuns::any(Kind kind) const
{
    return std::any_of(m_running.cbegin(), m_running.cend(),
                       [kind](const Run &run) { return run.kind == kind; });
}

QString ActPlanRuns::noteId(const QString &messageId, const std::optional<QString> &serverId,
                            const ActPlanNoteMarks &marks)
{
    auto found = m_noteIds.constFind(messageId);
    if (found != m_noteIds.cend())
        return *found;
    if (serverId) {
        if (const std::optional<QString> recorded = marks.noteOf(*serverId))
            return *m_noteIds.insert(messageId, *recorded);
    }
    const QUuid id = serverId && !serverId->isEmpty()
        ? QUuid::createUuidV5(kPlanNoteNamespace, *serverId)
        : QUuid::createUuid();
    return *m_noteIds.insert(messageId, u"note-"_s + id.toString(QUuid::WithoutBraces).toLower());
}

bool ActPlanRuns::noteMayExist(const QString &messageId, const std::optional<QString> &serverId,
                               const ActPlanNoteMarks &marks) const
{
    return m_uncertainNotes.contains(messageId) || (serverId && marks.noteOf(*serverId));
}

void ActPlanRuns::setNoteMayExist(const QString &messageId, bool mayExist)
{
    if (mayExist)
        m_uncertainNotes.insert(messageId);
    else
        m_uncertainNotes.remove(messageId);
}

} // namespace vesko
