#pragma once

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace vesko {

class ActPlanCardModel;

// The title of a note plan; the body is the card's main text. Reads and edits the card's working
// copy; notifies with the card.
class ActPlanNoteEditor : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("A plan card keeps its own editors")

    Q_PROPERTY(QString title READ title WRITE setTitle NOTIFY changed)

public:
    explicit ActPlanNoteEditor(ActPlanCardModel *card);

    QString title() const;
    void setTitle(const QString &title);

Q_SIGNALS:
    void changed();

private:
    ActPlanCardModel *m_card;
};

} // namespace vesko
