#pragma once

#include "model/conversation_formatting.h"
#include "model/conversation_records.h"
#include "platform/kept_task.h"
#include "store/workspace_store.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <memory>
#include <optional>

namespace vesko {

// The saved Ask conversations of the history panel: loaded from the service, searched, grouped
// by age, retitled and deleted. Edits show at once and are put back when the service refuses
// them; only the refused change is undone, never others made meanwhile. The changes of one
// conversation go out one after another, and a reload keeps the changes it may not know of yet.
// Main thread only.
class AskHistoryModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The Ask tab model owns its history")
    Q_PROPERTY(int count READ count NOTIFY itemsChanged)
    Q_PROPERTY(bool isLoading READ isLoading NOTIFY isLoadingChanged)
    // The last failure text; empty when there is none.
    Q_PROPERTY(QString error READ errorText NOTIFY errorChanged)
    Q_PROPERTY(QString query READ query WRITE setQuery NOTIFY queryChanged)
    // Empty: no row menu open / no row being renamed.
    Q_PROPERTY(QString menuId READ menuIdText WRITE setMenuIdText NOTIFY menuIdChanged)
    Q_PROPERTY(
        QString renamingId READ renamingIdText WRITE setRenamingIdText NOTIFY renamingIdChanged)
    Q_PROPERTY(QString renameText READ renameText WRITE setRenameText NOTIFY renameTextChanged)
    Q_PROPERTY(int focusRequest READ focusRequest NOTIFY focusRequestChanged)

public:
    static constexpr int kLimit = 200;
    static inline const QString kLoadFailed = QStringLiteral("Couldn\u2019t load your history.");
    static inline const QString kDeleteFailed = QStringLiteral("Couldn\u2019t delete that chat.");
    static inline const QString kRenameFailed = QStringLiteral("Couldn\u2019t rename that chat.");

    explicit AskHistoryModel(QObject *parent = nullptr);

    const QList<ConversationSummary> &items() const { return m_items; }
    void setItems(QList<ConversationSummary> items);
    int count() const { return int(m_items.size()); }
    bool isLoading() const { return m_isLoading; }
    const std::optional<QString> &error() const { return m_error; }
    QString query() const { return m_query; }
    void setQuery(const QString &query);
    const std::optional<QString> &menuId() const { return m_menuId; }
    void setMenuId(std::optional<QString> id);
    const std::optional<QString> &renamingId() const { return m_renamingId; }
    void setRenamingId(std::optional<QString> id);
    QString renameText() const { return m_renameText; }
    void setRenameText(const QString &text);
    int focusRequest() const { return m_focusRequest; }

    // Closes a row menu and the inline rename, asks for the search field's focus and reloads.
    Q_INVOKABLE void open(vesko::WorkspaceStore *store);
    // Reloads the list; a load still running is cancelled.
    Q_INVOKABLE void load(vesko::WorkspaceStore *store);
    // The conversations that match the search, grouped by age relative to `now`.
    QList<ConversationFormatting::HistorySection>
    sections(const QDateTime &now,
             const ConversationFormatting::NoteCalendar &calendar
             = ConversationFormatting::NoteCalendar::current()) const;
    // Removes the conversation at once and deletes it on the service; `onDeleted` runs with the
    // id once the service confirmed it, even if this model is gone by then.
    void deleteConversation(const QString &id, WorkspaceStore *store,
                            std::function<void(const QString &)> onDeleted);
    // For views: a confirmed delete comes as conversationDeleted().
    Q_INVOKABLE void deleteConversation(const QString &id, vesko::WorkspaceStore *store);
    Q_INVOKABLE void beginRename(const QString &id);
    Q_INVOKABLE void commitRename(vesko::WorkspaceStore *store);

Q_SIGNALS:
    void itemsChanged();
    void isLoadingChanged();
    void errorChanged();
    void queryChanged();
    void menuIdChanged();
    void renamingIdChanged();
    void renameTextChanged();
    void focusRequestChanged();
    void conversationDeleted(const QString &id);

private:
    // A conversation taken out by a delete, with the ids that stood before it then (nearest
    // last), so that a refused delete puts it back after the nearest one still there.
    struct Removed
    {
        ConversationSummary item;
        QStringList before;
    };

    static QCoro::Task<> runDelete(QPointer<AskHistoryModel> self, QPointer<WorkspaceStore> store,
                                   std::shared_ptr<WorkspaceStore::WriteTurn> after,
                                   std::shared_ptr<WorkspaceStore::WriteTurn> turn, QString id,
                                   QList<Removed> removed,
                                   std::function<void(const QString &)> onDeleted);
    static QCoro::Task<> runRename(QPointer<AskHistoryModel> self, QPointer<WorkspaceStore> store,
                                   std::shared_ptr<WorkspaceStore::WriteTurn> after,
                                   std::shared_ptr<WorkspaceStore::WriteTurn> turn, QString id,
                                   QString oldTitle, QString newTitle);
    // A change the service may not have had when a running reload was answered: kept over the
    // reload's list until it has ended and no reload that started before its end is running.
    struct LocalChange
    {
        std::shared_ptr<WorkspaceStore::WriteTurn> turn; // the change's place in its line
        std::optional<QString> title; // the title shown; none for a delete
        bool ended = false;
    };

    // Makes `turn` the conversation's last change; returns the turn it has to wait for.
    std::shared_ptr<WorkspaceStore::WriteTurn>
    startChange(const QString &id, const std::shared_ptr<WorkspaceStore::WriteTurn> &turn,
                std::optional<QString> title);
    // `keep`: the service has the change, so a running reload must not undo it.
    void endChange(const QString &id, const std::shared_ptr<WorkspaceStore::WriteTurn> &turn,
                   bool keep, std::optional<QString> savedTitle = std::nullopt);
    void dropEndedChanges();
    QList<ConversationSummary> withLocalChanges(QList<ConversationSummary> items) const;
    void restore(const QList<Removed> &removed);
    qsizetype indexOf(const QString &id) const;
    void setIsLoading(bool value);
    void setError(std::optional<QString> error);
    QString errorText() const { return m_error.value_or(QString()); }
    QString menuIdText() const { return m_menuId.value_or(QString()); }
    void setMenuIdText(const QString &id);
    QString renamingIdText() const { return m_renamingId.value_or(QString()); }
    void setRenamingIdText(const QString &id);

    QList<ConversationSummary> m_items;
    bool m_isLoading = false;
    std::optional<QString> m_error;
    QString m_query;
    std::optional<QString> m_menuId;
    std::optional<QString> m_renamingId;
    QString m_renameText;
    int m_focusRequest = 0;
    KeptTask m_loadTask;
    // By conversation id: the last change made to it, and so the end of its line of writes.
    QHash<QString, LocalChange> m_changes;
};

} // namespace vesko
