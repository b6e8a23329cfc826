#pragma once

#include "act/plan_option_model.h"
#include "model/slack_message_output.h"

#include <QObject>
#include <QtQml/qqmlregistration.h>

namespace vesko {

class ActPlanCardModel;

// Where a Slack message plan goes: the destination's label while the directory loads or after it
// failed, and the picker of channels and people once it has loaded. The message text is the
// card's main text. Reads and edits the card's working copy; notifies with the card.
class ActPlanSlackEditor : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("A plan card keeps its own editors")

    Q_PROPERTY(bool picks READ picks NOTIFY changed)
    Q_PROPERTY(QString label READ label NOTIFY changed)
    Q_PROPERTY(bool direct READ direct NOTIFY changed)
    Q_PROPERTY(bool unresolved READ unresolved NOTIFY changed)
    Q_PROPERTY(bool loadFailed READ loadFailed NOTIFY changed)
    // The label of the picker's current choice, for the closed picker.
    Q_PROPERTY(QString pickerLabel READ pickerLabel NOTIFY changed)

public:
    explicit ActPlanSlackEditor(ActPlanCardModel *card);

    bool picks() const;
    QString label() const;
    bool direct() const;
    bool unresolved() const;
    bool loadFailed() const;
    QString pickerLabel() const;

    // The picker's rows, and the tag ("channel:<id>" or "dm:<id>") the output holds now.
    QList<ActPlanOption> options() const;
    QString tag() const;

    Q_INVOKABLE void select(const QString &tag);

Q_SIGNALS:
    void changed();

private:
    const SlackMessageOutput *message() const;

    ActPlanCardModel *m_card;
};

} // namespace vesko
