#pragma once

#include "model/note_record.h"
#include "platform/kept_task.h"
#include "store/workspace_store.h"

#include <QAbstractListModel>
#include <QColor>
#include <QCoro/QCoroTask>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

#include <optional>

namespace vesko {

// The invited people of the shared note, in the service's order, each identified by its address.
class SharePeopleModel : public QAbstractListModel
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("owned by the share modal")
public:
    enum Role { EmailRole = Qt::UserRole + 1, InitialRole };
    Q_ENUM(Role)

    using QAbstractListModel::QAbstractListModel;
    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    const QStringList &emails() const { return m_emails; }
    void setEmails(const QStringList &emails);

private:
    QStringList m_emails;
};

// The share modal of one note while it is shown: the note as the store holds it now (looked up
// by id on every read, else as it was when the modal opened), the invite field, the general
// access shown, the copied look of the link, the open role menu and the revoke confirmation.
// Every request goes through the store, whose toasts tell the outcome; requests run to their end
// even when the modal closes.
class ShareModalModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT

    // Setting the store takes its selected note as the note to share.
    Q_PROPERTY(vesko::WorkspaceStore *store READ store WRITE setStore NOTIFY storeChanged)
    Q_PROPERTY(QString noteId READ noteId NOTIFY noteChanged)
    Q_PROPERTY(QString title READ title NOTIFY noteChanged)
    Q_PROPERTY(QString ownerName READ ownerName NOTIFY noteChanged)
    Q_PROPERTY(QString ownerInitial READ ownerInitial NOTIFY noteChanged)
    Q_PROPERTY(QString ownerEmail READ ownerEmail NOTIFY noteChanged)
    Q_PROPERTY(bool ownerIsCurrentUser READ ownerIsCurrentUser NOTIFY noteChanged)
    Q_PROPERTY(vesko::SharePeopleModel *people READ people CONSTANT)
    Q_PROPERTY(QString shareUrl READ shareUrl NOTIFY shareUrlChanged)

    Q_PROPERTY(QString emailInput READ emailInput WRITE setEmailInput NOTIFY emailInputChanged)
    Q_PROPERTY(bool canInvite READ canInvite NOTIFY inviteStateChanged)
    Q_PROPERTY(bool isSendingInvite READ isSendingInvite NOTIFY inviteStateChanged)
    Q_PROPERTY(bool isAnyoneWithLink READ isAnyoneWithLink NOTIFY isAnyoneWithLinkChanged)
    Q_PROPERTY(bool isLinkCopied READ isLinkCopied NOTIFY isLinkCopiedChanged)
    // The address whose role menu is open; empty when none is.
    Q_PROPERTY(QString openRoleMenuEmail READ openRoleMenuEmail NOTIFY openRoleMenuEmailChanged)
    // The address whose revoke confirmation is shown; empty when none is.
    Q_PROPERTY(QString emailToRevoke READ emailToRevoke NOTIFY emailToRevokeChanged)

public:
    explicit ShareModalModel(QObject *parent = nullptr);
    ~ShareModalModel() override;

    WorkspaceStore *store() const { return m_store; }
    void setStore(WorkspaceStore *store);
    // The note the modal opens on, when it is not the store's selected one.
    void setInitialNote(const Note &note);

    // The store's current copy of the note, else the one the modal opened on.
    Note note() const;
    QString noteId() const { return m_initialNote.id; }
    QString title() const;
    QString ownerName() const;
    QString ownerInitial() const;
    QString ownerEmail() const;
    bool ownerIsCurrentUser() const;
    SharePeopleModel *people() { return &m_people; }
    QString shareUrl() const;

    QString emailInput() const { return m_emailInput; }
    void setEmailInput(const QString &text);
    // The address as the invite sends it: without white space at either end.
    QString trimmedEmail() const { return m_emailInput.trimmed(); }
    bool canInvite() const { return !m_isSendingInvite && !trimmedEmail().isEmpty(); }
    bool isSendingInvite() const { return m_isSendingInvite; }
    bool isAnyoneWithLink() const { return m_isAnyoneWithLink; }
    bool isLinkCopied() const { return m_isLinkCopied; }
    QString openRoleMenuEmail() const { return m_openRoleMenuEmail.value_or(QString()); }
    QString emailToRevoke() const { return m_emailToRevoke.value_or(QString()); }

    // The Invite button and Return in the field: one invitation at a time.
    Q_INVOKABLE void sendInvite();
    // The general access card's choice; the card shows it at once and falls back to the note's
    // when the service refuses it.
    Q_INVOKABLE void changeGeneralAccess(bool anyoneWithLink);
    // A role button's menu: opening one closes any other; closing leaves another row's alone.
    Q_INVOKABLE void setRoleMenuOpen(const QString &email, bool open);
    Q_INVOKABLE void requestRevoke(const QString &email);
    Q_INVOKABLE void cancelRevoke();
    Q_INVOKABLE void confirmRevoke();
    // The confirmation's message for the address to revoke, the address in bold in `ink`.
    Q_INVOKABLE QString revokeMessage(const QColor &ink) const;
    // Both copy buttons: saves pending edits, puts the link on the clipboard and shows the
    // copied look for 2 s after the last copy.
    Q_INVOKABLE void copyShareLink();
    Q_INVOKABLE void dismiss();
    Q_INVOKABLE void done();
    // Escape, given a key press: the open role menu, then the confirmation, then the modal; the
    // key passes while another window is modal or an overlay above the modal is open.
    Q_INVOKABLE bool handleKey(int key);

Q_SIGNALS:
    void storeChanged();
    void noteChanged();
    void shareUrlChanged();
    void emailInputChanged();
    void inviteStateChanged();
    void isAnyoneWithLinkChanged();
    void isLinkCopiedChanged();
    void openRoleMenuEmailChanged();
    void emailToRevokeChanged();

private:
    void noteMayHaveChanged();
    void setSendingInvite(bool value);
    void setAnyoneWithLink(bool value);
    void setLinkCopied(bool value);
    void setOpenRoleMenuEmail(std::optional<QString> email);
    void setEmailToRevoke(std::optional<QString> email);
    void linkCopied();
    static QCoro::Task<> runInvite(QPointer<ShareModalModel> model, QPointer<WorkspaceStore> store,
                                   QString noteId, QString email);
    static QCoro::Task<> runAccessChange(QPointer<ShareModalModel> model,
                                         QPointer<WorkspaceStore> store, QString noteId,
                                         bool anyoneWithLink);
    static QCoro::Task<> runRevoke(QPointer<WorkspaceStore> store, QString noteId, QString email);
    static QCoro::Task<> runCopy(QPointer<ShareModalModel> model, QPointer<WorkspaceStore> store,
                                 Note snapshot);

    QPointer<WorkspaceStore> m_store;
    QList<QMetaObject::Connection> m_storeConnections;
    Note m_initialNote;
    bool m_shownIsShared = false;
    SharePeopleModel m_people;
    QString m_emailInput;
    bool m_isSendingInvite = false;
    bool m_isAnyoneWithLink = false;
    bool m_isLinkCopied = false;
    std::optional<QString> m_openRoleMenuEmail;
    std::optional<QString> m_emailToRevoke;
    KeptTask m_copyResetTask;
};

} // namespace vesko
