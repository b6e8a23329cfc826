#pragma once

#include "ask/ask_chat_session.h"
#include "ask/widgets/assistant_phase.h"
#include "model/records.h"
#include "store/workspace_store.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <optional>

namespace vesko {

class Clock;

// The Ask drawer beside a note: its chat asks about the selected note and is answered as a stream
// of text. The conversation lives only in memory, one per workspace store, so it survives closing
// the drawer; choosing another note starts a fresh one. Main thread only.
class AskVeskoDrawerModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Each workspace store has one drawer model; see AskVeskoDrawerRegistry")
    Q_PROPERTY(vesko::AskChatSession *chat READ chat CONSTANT)
    // The title of the note the drawer answers about, as its context line reads it.
    Q_PROPERTY(QString contextTitle READ contextTitle NOTIFY contextTitleChanged)

public:
    static inline const QString kGreeting = QStringLiteral(
        "Hi! Ask me anything about this note, meeting highlights, or action items.");
    static inline const QString kGreetingPrefix = QStringLiteral("Hi! Ask me anything");
    static inline const QString kNoAnswer
        = QStringLiteral("I could not find an answer to that question in this note.");

    // The store's model, made on first use with the store's current conversation epoch. It is
    // the store's child: it goes when the store goes, and the registry forgets the store then.
    static AskVeskoDrawerModel *model(WorkspaceStore *store);

    explicit AskVeskoDrawerModel(int epoch, Clock *clock = nullptr, QObject *parent = nullptr);
    ~AskVeskoDrawerModel() override;

    AskChatSession *chat() const { return m_chat; }
    const QList<ChatMessage> &messages() const { return m_chat->messages(); }
    int epoch() const { return m_epoch; }
    QString contextTitle() const;
    // The store whose context line this model shows (the registry sets it).
    void setContextStore(WorkspaceStore *store);

    Q_INVOKABLE void newChat();
    // Asks the composer's question about the store's selected note. A dictation still running
    // is finished first, within its own finishing wait, so its last words go with this question.
    Q_INVOKABLE void send(vesko::WorkspaceStore *store);
    Q_INVOKABLE void copyResponse(int index, vesko::WorkspaceStore *store);
    Q_INVOKABLE void toggleLike(int index, vesko::WorkspaceStore *store);
    Q_INVOKABLE void toggleDislike(int index, vesko::WorkspaceStore *store);
    // A different conversation epoch in the store (another note was chosen): a fresh chat.
    Q_INVOKABLE void checkEpoch(vesko::WorkspaceStore *store);
    // The microphone button: dictation into the chat's `query`, problems shown as the store's
    // toasts.
    Q_INVOKABLE void toggleDictation(vesko::WorkspaceStore *store);

Q_SIGNALS:
    void contextTitleChanged();

private:
    void sendNow(WorkspaceStore *store);
    void setLastAssistantText(const QString &text);
    static ChatMessage greeting();

    AskChatSession *m_chat;
    int m_epoch = 0;
    QPointer<WorkspaceStore> m_contextStore;
};

// The drawer's way to its store's model from QML.
class AskVeskoDrawerRegistry : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    using QObject::QObject;
    Q_INVOKABLE vesko::AskVeskoDrawerModel *model(vesko::WorkspaceStore *store) const;
};

} // namespace vesko
