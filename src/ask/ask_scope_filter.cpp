#include "ask/ask_scope_filter.h"

#include "ask/ask_screen_text.h"
#include "model/note_content.h"
#include "platform/clock.h"
#include "store/workspace_store.h"

#include <QSet>

#include <algorithm>

namespace vesko {

namespace {

struct DateRangeNames
{
    AskScopeFilter::DateRange range;
    const char16_t *key;
    const char16_t *label;
};

// In the order of the enumeration, which `namesOf` indexes by.
constexpr DateRangeNames kDateRangeNames[] = {
    { AskScopeFilter::DateRange::last7, u"last7", u"Last 7 days" },
    { AskScopeFilter::DateRange::last30, u"last30", u"Last 30 days" },
    { AskScopeFilter::DateRange::last90, u"last90", u"Last 90 days" },
    { AskScopeFilter::DateRange::allTime, u"allTime", u"All time" },
};

const DateRangeNames &namesOf(AskScopeFilter::DateRange range)
{
    return kDateRangeNames[qsizetype(range)];
}

// Trimmed and lower-cased, as participants are compared.
QString normalisedName(const QString &name)
{
    return name.trimmed().toLower();
}

} // namespace

QString AskScopeFilter::key(DateRange range)
{
    return QString::fromUtf16(namesOf(range).key);
}

std::optional<AskScopeFilter::DateRange> AskScopeFilter::dateRangeFromKey(QStringView key)
{
    for (const DateRangeNames &names : kDateRangeNames) {
        if (key == QStringView(names.key))
            return names.range;
    }
    return std::nullopt;
}

QString AskScopeFilter::label(DateRange range)
{
    return QString::fromUtf16(namesOf(range).label);
}

std::optional<AskScopeFilter::DateRange> AskScopeFilter::dateRangeFromServiceText(QStringView text)
{
    for (const DateRange range : allDateRanges) {
        if (text == serviceText(range))
            return range;
    }
    return std::nullopt;
}

QVariantList AskScopeFilter::dateRangeOptions()
{
    QVariantList options;
    for (const DateRange range : allDateRanges)
        options.append(QVariantMap { { QStringLiteral("key"), key(range) },
                                     { QStringLiteral("label"), label(range) } });
    return options;
}

std::optional<qint64> AskScopeFilter::windowSeconds(DateRange range)
{
    switch (range) {
    case DateRange::last7:
        return 7 * 86400;
    case DateRange::last30:
        return 30 * 86400;
    case DateRange::last90:
        return 90 * 86400;
    case DateRange::allTime:
        break;
    }
    return std::nullopt;
}

AskScopeFilter::AskScopeFilter(Clock *clock, QObject *parent)
    : QObject(parent)
    , m_clock(clock ? clock : Clock::system())
{
    // The shown texts follow their inputs; views bind to them and never re-read by hand.
    connect(this, &AskScopeFilter::dateRangeChanged, this, &AskScopeFilter::rangeChanged);
    connect(this, &AskScopeFilter::storeChanged, this, &AskScopeFilter::rangeChanged);
    connect(this, &AskScopeFilter::rangeChanged, this, &AskScopeFilter::meetingChipChanged);
    connect(this, &AskScopeFilter::selectedMeetingIdsChanged, this,
            &AskScopeFilter::meetingChipChanged);
    connect(this, &AskScopeFilter::meetingChipChanged, this, &AskScopeFilter::scopeChanged);
    connect(this, &AskScopeFilter::selectedParticipantsChanged, this,
            &AskScopeFilter::scopeChanged);
}

AskScopeFilter::~AskScopeFilter() = default;

void AskScopeFilter::setStore(WorkspaceStore *store)
{
    if (m_store == store)
        return;
    if (m_store)
        disconnect(m_store, nullptr, this, nullptr);
    m_store = store;
    if (store)
        connect(store, &WorkspaceStore::notesChanged, this, &AskScopeFilter::rangeChanged);
    Q_EMIT storeChanged();
}

void AskScopeFilter::setDateRange(DateRange range)
{
    if (m_dateRange == range)
        return;
    m_dateRange = range;
    Q_EMIT dateRangeChanged();
}

void AskScopeFilter::setDateRangeKey(const QString &key)
{
    if (const std::optional<DateRange> range = dateRangeFromKey(key))
        setDateRange(*range);
}

void AskScopeFilter::setSelectedMeetingIds(const QStringList &ids)
{
    if (m_selectedMeetingIds == ids)
        return;
    m_selectedMeetingIds = ids;
    Q_EMIT selectedMeetingIdsChanged();
}

void AskScopeFilter::setSelectedParticipants(const QStringList &names)
{
    if (m_selectedParticipants == names)
        return;
    m_selectedParticipants = names;
    Q_EMIT selectedParticipantsChanged();
}

void AskScopeFilter::toggleMeeting(const QString &id)
{
    QStringList ids = m_selectedMeetingIds;
    if (!ids.removeOne(id))
        ids.append(id);
    setSelectedMeetingIds(ids);
}

void AskScopeFilter::toggleParticipant(const QString &name)
{
    QStringList names = m_selectedParticipants;
    if (!names.removeOne(name))
        names.append(name);
    setSelectedParticipants(names);
}

void AskScopeFilter::restore(const ConversationScope &scope)
{
    setDateRange(
        dateRangeFromServiceText(scope.dateRange.value_or(QString())).value_or(DateRange::last30));
    setSelectedMeetingIds(scope.meetingIds.value_or(QStringList()));
    setSelectedParticipants(scope.participants.value_or(QStringList()));
}

ConversationScope AskScopeFilter::currentScope() const
{
    return { serviceText(m_dateRange), m_selectedMeetingIds, m_selectedParticipants };
}

// --- Over given notes ----------------------------------------------------------------------

std::optional<QDateTime> AskScopeFilter::createdAt(const Note &note) const
{
    auto found = m_instants.constFind(note.createdAt);
    if (found == m_instants.constEnd()) {
        if (m_instants.size() > 100000)
            m_instants.clear();
        const std::optional<QDateTime> date = NoteContent::parseNoteDate(note.createdAt);
        found = m_instants.insert(note.createdAt,
                                  date ? std::optional(date->toMSecsSinceEpoch()) : std::nullopt);
    }
    if (!*found)
        return std::nullopt;
    return QDateTime::fromMSecsSinceEpoch(**found, QTimeZone::utc());
}

const QString &AskScopeFilter::normalisedLabel(const QString &label) const
{
    auto found = m_labels.constFind(label);
    if (found == m_labels.constEnd()) {
        if (m_labels.size() > 100000)
            m_labels.clear();
        found = m_labels.insert(label, normalisedName(label));
    }
    return *found;
}

bool AskScopeFilter::isInDateRange(const Note &note, qint64 nowMs) const
{
    const std::optional<qint64> window = windowSeconds(m_dateRange);
    if (!window || note.createdAt.isEmpty())
        return true;
    const std::optional<QDateTime> date = createdAt(note);
    // Undated notes stay in every range; so do notes dated after now.
    return !date || double(nowMs - date->toMSecsSinceEpoch()) / 1000.0 <= double(*window);
}

QList<Note> AskScopeFilter::notesInDateRange(const QList<Note> &notes, const QDateTime &now) const
{
    if (!windowSeconds(m_dateRange))
        return notes;
    const qint64 nowMs = now.toMSecsSinceEpoch();
    QList<Note> kept;
    for (const Note &note : notes) {
        if (isInDateRange(note, nowMs))
            kept.append(note);
    }
    return kept;
}

QList<Note> AskScopeFilter::scopedNotes(const QList<Note> &notes) const
{
    const qint64 nowMs = m_clock->now().toMSecsSinceEpoch();
    QSet<QString> people;
    for (const QString &name : m_selectedParticipants)
        people.insert(normalisedName(name));
    const QSet<QString> meetings(m_selectedMeetingIds.cbegin(), m_selectedMeetingIds.cend());
    // One pass, and only the notes in scope are copied: a large account has thousands.
    QList<Note> scoped;
    for (const Note &note : notes) {
        if (!meetings.isEmpty() && !meetings.contains(note.id))
            continue;
        if (!people.isEmpty()
            && std::none_of(note.speakers.cbegin(), note.speakers.cend(), [&](const Speaker &s) {
                   return !s.label.isEmpty() && people.contains(normalisedLabel(s.label));
               }))
            continue;
        if (isInDateRange(note, nowMs))
            scoped.append(note);
    }
    return scoped;
}

QStringList AskScopeFilter::participantOptions(const QList<Note> &notes) const
{
    const qint64 nowMs = m_clock->now().toMSecsSinceEpoch();
    QStringList options { QStringLiteral("You") };
    QSet<QString> seen { options.first() };
    for (const Note &note : notes) {
        if (!isInDateRange(note, nowMs))
            continue;
        for (const Speaker &speaker : note.speakers) {
            const QString label = speaker.label.trimmed();
            if (label.isEmpty() || seen.contains(label))
                continue;
            seen.insert(label);
            options.append(label);
        }
    }
    return options;
}

QString AskScopeFilter::meetingFilterLabel(const QList<Note> &notes) const
{
    if (m_selectedMeetingIds.isEmpty())
        return QStringLiteral("All Meetings");
    if (m_selectedMeetingIds.size() == 1) {
        const QString &id = m_selectedMeetingIds.first();
        for (const Note &note : notes) {
            if (note.id == id)
                return note.title.isEmpty() ? QStringLiteral("1 Meeting") : note.title;
        }
        return QStringLiteral("1 Meeting");
    }
    return QString::number(m_selectedMeetingIds.size()) + QStringLiteral(" Meetings");
}

QString AskScopeFilter::participantFilterLabel() const
{
    if (m_selectedParticipants.isEmpty())
        return QStringLiteral("Participant");
    if (m_selectedParticipants.size() == 1)
        return m_selectedParticipants.first();
    return QString::number(m_selectedParticipants.size()) + QStringLiteral(" Participants");
}

QString AskScopeFilter::meetingFilterTooltip(const QList<Note> &notes) const
{
    if (m_selectedMeetingIds.isEmpty())
        return QStringLiteral("All Meetings");
    const QSet<QString> wanted(m_selectedMeetingIds.cbegin(), m_selectedMeetingIds.cend());
    QStringList titles;
    for (const Note &note : notes) {
        if (wanted.contains(note.id))
            titles.append(note.title);
    }
    return titles.join(QStringLiteral(", "));
}

QString AskScopeFilter::participantFilterTooltip() const
{
    if (m_selectedParticipants.isEmpty())
        return QStringLiteral("Any Participant");
    return m_selectedParticipants.join(QStringLiteral(", "));
}

// --- Over the store's notes ----------------------------------------------------------------

QList<Note> AskScopeFilter::storeNotes() const
{
    return m_store ? m_store->notes() : QList<Note>();
}

QList<Note> AskScopeFilter::storeNotesInRange() const
{
    return notesInDateRange(storeNotes(), m_clock->now());
}

QVariantList AskScopeFilter::meetingsInRange() const
{
    QVariantList rows;
    for (const Note &note : storeNotesInRange())
        rows.append(QVariantMap { { QStringLiteral("id"), note.id },
                                  { QStringLiteral("title"), note.title } });
    return rows;
}

QString AskScopeFilter::meetingChipLabel() const
{
    return m_store ? meetingFilterLabel(storeNotesInRange()) : QString();
}

QString AskScopeFilter::meetingChipTooltip() const
{
    return m_store ? meetingFilterTooltip(storeNotesInRange()) : QString();
}

QStringList AskScopeFilter::participantOptionsInStore() const
{
    return m_store ? participantOptions(m_store->notes()) : QStringList();
}

QString AskScopeFilter::scopeText() const
{
    if (!m_store)
        return {};
    const QList<Note> &notes = m_store->notes();
    return AskScreenText::scopeText(int(scopedNotes(notes).size()), meetingFilterLabel(notes),
                                    !m_selectedMeetingIds.isEmpty(), participantFilterLabel(),
                                    !m_selectedParticipants.isEmpty(), label(m_dateRange));
}

QString AskScopeFilter::scopeTooltip() const
{
    if (!m_store)
        return {};
    const QString meetings = meetingFilterTooltip(m_store->notes());
    if (m_selectedParticipants.isEmpty())
        return meetings;
    return meetings + QStringLiteral(" \u2022 ") + participantFilterTooltip();
}

} // namespace vesko
