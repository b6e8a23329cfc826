#pragma once

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace vesko {

class ActPlanCardModel;

// The fields of an e-mail plan of its own: the recipients as they read when not editing, and the
// subject. The recipients are typed in the card's address field and the body is the card's main
// text. Reads and edits the card's working copy; notifies with the card.
class ActPlanEmailEditor : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("A plan card keeps its own editors")

    Q_PROPERTY(QString recipientsText READ recipientsText NOTIFY changed)
    Q_PROPERTY(QString subject READ subject WRITE setSubject NOTIFY changed)
    // The subject as it reads, "(no subject)" when empty.
    Q_PROPERTY(QString subjectText READ subjectText NOTIFY changed)

public:
    explicit ActPlanEmailEditor(ActPlanCardModel *card);

    QString recipientsText() const;
    QString subject() const;
    void setSubject(const QString &subject);
    QString subjectText() const;

Q_SIGNALS:
    void changed();

private:
    ActPlanCardModel *m_card;
};

} // namespace vesko
