#include "act/plan_note_editor.h"

#include "act/plan_card_model.h"

namespace vesko {

ActPlanNoteEditor::ActPlanNoteEditor(ActPlanCardModel *card)
    : QObject(card)
    , m_card(card)
{
    QObject::connect(card, &ActPlanCardModel::changed, this, &ActPlanNoteEditor::changed);
}

QString ActPlanNoteEditor::title() const
{
    const auto *note = m_card->output().as<AgentOutput::Note>();
    return note ? note->title : QString();
}

void ActPlanNoteEditor::setTitle(const QString &title)
{
    const auto *note = m_card->output().as<AgentOutput::Note>();
    if (!note)
        return;
    AgentOutput::Note changed = *note;
    changed.title = title;
    m_card->setOutput(AgentOutput { changed });
}

} // namespace vesko
