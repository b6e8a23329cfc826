#pragma once

#include "act/act_thread_model.h"
#include "act/plan_card_model.h"
#include "connections/integrations_model.h"
#include "store/workspace_store.h"

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

namespace vesko {

// The plan card models of one thread screen, kept by message id: a card is made on its first
// show with the plan's initial values and dropped when its message leaves the thread, so that
// edits survive the list recycling its rows. Each card's inputs follow the thread's message, and
// its actions go to the thread model.
class ActPlanCards : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(vesko::ActThreadModel *thread READ thread WRITE setThread NOTIFY threadChanged)
    Q_PROPERTY(vesko::IntegrationsModel *integrations READ integrations WRITE setIntegrations NOTIFY
                   integrationsChanged)
    // The store whose connections model the cards read, when `integrations` is not set: the
    // store holds that model without knowing its type.
    Q_PROPERTY(vesko::WorkspaceStore *store READ store WRITE setStore NOTIFY integrationsChanged)

public:
    explicit ActPlanCards(QObject *parent = nullptr);
    ~ActPlanCards() override;

    ActThreadModel *thread() const { return m_thread; }
    void setThread(ActThreadModel *thread);
    // The connections model set here; cards made without one read the store's.
    IntegrationsModel *integrations() const { return m_integrations; }
    void setIntegrations(IntegrationsModel *integrations);
    WorkspaceStore *store() const { return m_store; }
    void setStore(WorkspaceStore *store);
    // Tests pin the directory source and the clock of the cards made from now on.
    void setDirectorySource(ActPlanDirectoryLoader::Source source);
    void setClock(Clock *clock) { m_clock = clock; }

    // The card of a message whose turn carries a plan; null for any other message.
    Q_INVOKABLE vesko::ActPlanCardModel *cardFor(const QString &messageId);
    int count() const { return int(m_cards.size()); }

Q_SIGNALS:
    void threadChanged();
    void integrationsChanged();
    void openNoteRequested(const QString &noteId);

private:
    void sync();
    void wire(ActPlanCardModel *card);

    QPointer<ActThreadModel> m_thread;
    QPointer<IntegrationsModel> m_integrations;
    QPointer<WorkspaceStore> m_store;
    ActPlanDirectoryLoader::Source m_directorySource;
    Clock *m_clock = Clock::system();
    QHash<QString, ActPlanCardModel *> m_cards;
    QList<QMetaObject::Connection> m_threadConnections;
};

} // namespace vesko
