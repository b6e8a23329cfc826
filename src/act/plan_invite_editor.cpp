#include "act/plan_invite_editor.h"

#include "act/plan_card_model.h"
#include "model/invite_formatting.h"

#include <QDate>

using namespace Qt::StringLiterals;

namespace vesko {

namespace {

// The start's wall-clock parts in the event's zone; the current moment there when the start does
// not read.
std::optional<InviteFormatting::LocalParts> startParts(const CalendarEventOutput &event,
                                                       const QDateTime &now)
{
    const std::optional<QTimeZone> zone = InviteFormatting::zone(event.timeZone);
    if (!zone)
        return std::nullopt;
    const std::optional<QDateTime> start = InviteFormatting::localDate(event.start, event.timeZone);
    return InviteFormatting::localParts(start.value_or(now), *zone);
}

} // namespace

ActPlanInviteEditor::ActPlanInviteEditor(ActPlanCardModel *card)
    : QObject(card)
    , m_card(card)
{
    QObject::connect(card, &ActPlanCardModel::changed, this, &ActPlanInviteEditor::changed);
}

void ActPlanInviteEditor::edit(const std::function<void(CalendarEventOutput &)> &edit)
{
    const auto *event = m_card->output().as<CalendarEventOutput>();
    if (!event)
        return;
    CalendarEventOutput changed = *event;
    edit(changed);
    m_card->setOutput(AgentOutput { changed });
}

QString ActPlanInviteEditor::title() const
{
    const auto *event = m_card->output().as<CalendarEventOutput>();
    return event ? event->title : QString();
}

void ActPlanInviteEditor::setTitle(const QString &title)
{
    edit([&](CalendarEventOutput &event) { event.title = title; });
}

bool ActPlanInviteEditor::picksWhen() const
{
    const auto *event = m_card->output().as<CalendarEventOutput>();
    return m_card->editing() && event && InviteFormatting::zone(event->timeZone).has_value();
}

QString ActPlanInviteEditor::whenText() const
{
    const auto *event = m_card->output().as<CalendarEventOutput>();
    return event ? InviteFormatting::whenText(*event) : QString();
}

QString ActPlanInviteEditor::startDay() const
{
    const auto *event = m_card->output().as<CalendarEventOutput>();
    const std::optional<InviteFormatting::LocalParts> parts
        = event ? startParts(*event, m_card->now()) : std::nullopt;
    return parts ? QString::asprintf("%04d-%02d-%02d", parts->year, parts->month, parts->day)
                 : QString();
}

QString ActPlanInviteEditor::startTime() const
{
    const auto *event = m_card->output().as<CalendarEventOutput>();
    const std::optional<InviteFormatting::LocalParts> parts
        = event ? startParts(*event, m_card->now()) : std::nullopt;
    return parts ? QString::asprintf("%02d:%02d", parts->hour, parts->minute) : QString();
}

void ActPlanInviteEditor::setStartDay(int year, int month, int day)
{
    if (!QDate(year, month, day).isValid())
        return;
    edit([&](CalendarEventOutput &event) {
        std::optional<InviteFormatting::LocalParts> parts = startParts(event, m_card->now());
        if (!parts)
            return;
        parts->year = year;
        parts->month = month;
        parts->day = day;
        event.start = InviteFormatting::localTimestamp(*parts);
    });
}

void ActPlanInviteEditor::setStartTime(int hour, int minute)
{
    if (hour < 0 || hour > 23 || minute < 0 || minute > 59)
        return;
    edit([&](CalendarEventOutput &event) {
        std::optional<InviteFormatting::LocalParts> parts = startParts(event, m_card->now());
        if (!parts)
            return;
        parts->hour = hour;
        parts->minute = minute;
        event.start = InviteFormatting::localTimestamp(*parts);
    });
}

int ActPlanInviteEditor::durationMinutes() const
{
    const auto *event = m_card->output().as<CalendarEventOutput>();
    return event ? int(event->durationMinutes) : 0;
}

QString ActPlanInviteEditor::durationLabel() const
{
    return InviteFormatting::durationLabel(durationMinutes());
}

void ActPlanInviteEditor::setDuration(int minutes)
{
    if (minutes <= 0)
        return;
    edit([&](CalendarEventOutput &event) { event.durationMinutes = minutes; });
}

QString ActPlanInviteEditor::guestsText() const
{
    const auto *event = m_card->output().as<CalendarEventOutput>();
    if (!event || event->attendees.isEmpty())
        return u"Just you"_s;
    return event->attendees.join(u", "_s);
}

QString ActPlanInviteEditor::videoLinkLabel() const
{
    const std::optional<ConnectedAccount> account = m_card->defaultCalendarAccount();
    if (!account)
        return u"Video call link"_s;
    return account->provider == IntegrationProvider::microsoft ? u"Teams link"_s
                                                               : u"Google Meet link"_s;
}

bool ActPlanInviteEditor::videoCall() const
{
    const auto *event = m_card->output().as<CalendarEventOutput>();
    return event && event->videoCall;
}

void ActPlanInviteEditor::setVideoCall(bool on)
{
    edit([&](CalendarEventOutput &event) {
        event.videoCall = on;
        if (on)
            event.location.reset();
    });
}

QString ActPlanInviteEditor::location() const
{
    const auto *event = m_card->output().as<CalendarEventOutput>();
    return event && event->location ? *event->location : QString();
}

void ActPlanInviteEditor::setLocation(const QString &text)
{
    edit([&](CalendarEventOutput &event) {
        event.location = text.isEmpty() ? std::nullopt : std::optional(text);
    });
}

QString ActPlanInviteEditor::whereKind() const
{
    const auto *event = m_card->output().as<CalendarEventOutput>();
    if (!event)
        return u"none"_s;
    if (event->location)
        return u"location"_s;
    return event->videoCall ? u"video"_s : u"none"_s;
}

QList<ActPlanOption> ActPlanInviteEditor::durationOptions() const
{
    QList<ActPlanOption> options;
    for (qint64 minutes : InviteFormatting::durationChoices(durationMinutes()))
        options.append({ QString::number(minutes), InviteFormatting::durationLabel(minutes) });
    return options;
}

} // namespace vesko
