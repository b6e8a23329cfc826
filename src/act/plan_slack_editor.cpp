#include "act/plan_slack_editor.h"

#include "act/plan_card_model.h"

using namespace Qt::StringLiterals;

namespace vesko {

ActPlanSlackEditor::ActPlanSlackEditor(ActPlanCardModel *card)
    : QObject(card)
    , m_card(card)
{
    QObject::connect(card, &ActPlanCardModel::changed, this, &ActPlanSlackEditor::changed);
}

const SlackMessageOutput *ActPlanSlackEditor::message() const
{
    return m_card->output().as<SlackMessageOutput>();
}

bool ActPlanSlackEditor::picks() const
{
    return m_card->editing() && m_card->state() == PlanState::pending
        && m_card->loadedDirectory().has_value();
}

QString ActPlanSlackEditor::label() const
{
    const auto *message = this->message();
    if (!message)
        return {};
    const ActToolPlan::SlackDestinationLabel label
        = ActToolPlan::slackDestinationLabel(*message, m_card->connection());
    return label.notFound ? QString(label.title + u" (not found)"_s) : label.title;
}

bool ActPlanSlackEditor::direct() const
{
    const auto *message = this->message();
    return message && ActToolPlan::slackDestinationLabel(*message, m_card->connection()).isDirect;
}

bool ActPlanSlackEditor::unresolved() const
{
    const auto *message = this->message();
    return message && ActToolPlan::slackDestinationLabel(*message, m_card->connection()).awaitsPick;
}

bool ActPlanSlackEditor::loadFailed() const
{
    return m_card->editing() && m_card->directoryFailed();
}

QString ActPlanSlackEditor::tag() const
{
    const auto *message = this->message();
    if (!message || !message->channel)
        return {};
    return (message->channel->type == SlackDestination::Kind::dm ? u"dm:"_s : u"channel:"_s)
        + message->channel->id;
}

QList<ActPlanOption> ActPlanSlackEditor::options() const
{
    QList<ActPlanOption> options;
    const auto *message = this->message();
    const std::optional<ToolDirectory> directory = m_card->loadedDirectory();
    if (!message || !directory)
        return options;
    if (message->channel) {
        const SlackDestination &channel = *message->channel;
        const bool direct = channel.type == SlackDestination::Kind::dm;
        const bool known = direct
            ? std::any_of(directory->people.begin(), directory->people.end(),
                          [&](const ToolPerson &person) { return person.id == channel.id; })
            : std::any_of(directory->targets.begin(), directory->targets.end(),
                          [&](const ToolTargetOption &target) { return target.id == channel.id; });
        if (!known)
            options.append({ tag(), direct ? channel.name : QString(u'#' + channel.name) });
    } else {
        options.append({ QString(), ActToolPlan::slackPickerPlaceholder(*message) });
    }
    options.append({ QString(), u"Channels"_s, true });
    for (const ToolTargetOption &target : directory->targets)
        options.append({ QString(u"channel:"_s + target.id), QString(u'#' + target.name) });
    options.append({ QString(), u"People"_s, true });
    for (const ToolPerson &person : directory->people)
        options.append({ QString(u"dm:"_s + person.id), person.name });
    return options;
}

QString ActPlanSlackEditor::pickerLabel() const
{
    const QString current = tag();
    for (const ActPlanOption &option : options())
        if (!option.isHeader && option.tag == current)
            return option.label;
    return label();
}

void ActPlanSlackEditor::select(const QString &tag)
{
    const auto *message = this->message();
    if (!message || tag == this->tag())
        return;
    const ToolDirectory directory = m_card->loadedDirectory().value_or(ToolDirectory {});
    m_card->setOutput(AgentOutput { ActToolPlan::selectingSlackDestination(
        tag, *message, directory.targets, directory.people) });
}

} // namespace vesko
