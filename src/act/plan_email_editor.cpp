#include "act/plan_email_editor.h"

#include "act/plan_card_model.h"

using namespace Qt::StringLiterals;

namespace vesko {

ActPlanEmailEditor::ActPlanEmailEditor(ActPlanCardModel *card)
    : QObject(card)
    , m_card(card)
{
    QObject::connect(card, &ActPlanCardModel::changed, this, &ActPlanEmailEditor::changed);
}

QString ActPlanEmailEditor::recipientsText() const
{
    const auto *email = m_card->output().as<AgentOutput::Email>();
    if (!email || email->to.isEmpty())
        return u"No recipient"_s;
    return email->to.join(u", "_s);
}

QString ActPlanEmailEditor::subject() const
{
    const auto *email = m_card->output().as<AgentOutput::Email>();
    return email ? email->subject : QString();
}

void ActPlanEmailEditor::setSubject(const QString &subject)
{
    const auto *email = m_card->output().as<AgentOutput::Email>();
    if (!email)
        return;
    AgentOutput::Email changed = *email;
    changed.subject = subject;
    m_card->setOutput(AgentOutput { changed });
}

QString ActPlanEmailEditor::subjectText() const
{
    const QString text = subject();
    return text.isEmpty() ? u"(no subject)"_s : text;
}

} // namespace vesko
