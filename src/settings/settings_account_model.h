#pragma once

#include "service/sign_in_records.h"
#include "store/workspace_store.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWindow>
#include <QtQml/qqmlregistration.h>

namespace vesko {

// The name the Account page shows: the display name when there is one (blanks count), else the
// part of the e-mail before its first at sign (skipping empty parts), else the whole address.
QString shownName(const VeskoUser &user);

// The Account page: the connected e-mail, the name shown, and the way into account deletion.
class SettingsAccountModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT

    Q_PROPERTY(vesko::WorkspaceStore *store READ store WRITE setStore NOTIFY storeChanged)
    Q_PROPERTY(QString email READ email NOTIFY userChanged)
    Q_PROPERTY(QString shownName READ shownNameValue NOTIFY userChanged)

public:
    explicit SettingsAccountModel(QObject *parent = nullptr);

    WorkspaceStore *store() const { return m_store; }
    void setStore(WorkspaceStore *store);
    QString email() const;
    QString shownNameValue() const;

    Q_INVOKABLE void openDeleteAccount();

Q_SIGNALS:
    void storeChanged();
    void userChanged();

private:
    QPointer<WorkspaceStore> m_store;
    QMetaObject::Connection m_connection;
};

// The confirmation of an account deletion: the typed e-mail must match the account's before the
// destructive button works; while the request runs nothing can close the dialog or start another;
// a failure shows its text and lets the user try again; success and an ended sign-in close it
// through the store.
class DeleteAccountDialogModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT

    Q_PROPERTY(vesko::WorkspaceStore *store READ store WRITE setStore NOTIFY storeChanged)
    // The dialog's window, whose key presses its Escape handling looks at.
    Q_PROPERTY(QWindow *window READ window WRITE setWindow NOTIFY windowChanged)
    Q_PROPERTY(QString typed READ typed WRITE setTyped NOTIFY typedChanged)
    Q_PROPERTY(bool isDeleting READ isDeleting NOTIFY isDeletingChanged)
    Q_PROPERTY(QString errorMessage READ errorMessage NOTIFY errorMessageChanged)
    Q_PROPERTY(bool canConfirm READ canConfirm NOTIFY canConfirmChanged)
    Q_PROPERTY(QString email READ email NOTIFY storeChanged)
    Q_PROPERTY(QString confirmTitle READ confirmTitle NOTIFY isDeletingChanged)
    Q_PROPERTY(QStringList deletedItems READ deletedItems CONSTANT)

public:
    explicit DeleteAccountDialogModel(QObject *parent = nullptr);

    static QStringList deletedItems();

    WorkspaceStore *store() const { return m_store; }
    void setStore(WorkspaceStore *store);
    QWindow *window() const { return m_window; }
    void setWindow(QWindow *window);
    QString typed() const { return m_typed; }
    void setTyped(const QString &typed);
    bool isDeleting() const { return m_isDeleting; }
    QString errorMessage() const { return m_errorMessage; }
    bool canConfirm() const;
    QString email() const;
    QString confirmTitle() const;

    // The destructive button and Return in the field.
    Q_INVOKABLE void confirm();
    // Cancel and a click on the backdrop; nothing while the deletion runs.
    Q_INVOKABLE void dismiss();
    // A key press of the application, by its Qt key code; true when the dialog takes it.
    Q_INVOKABLE bool handleKey(int key);

Q_SIGNALS:
    void storeChanged();
    void windowChanged();
    void typedChanged();
    void isDeletingChanged();
    void errorMessageChanged();
    void canConfirmChanged();

private:
    void setIsDeleting(bool value);
    void setErrorMessage(const QString &message);

    QPointer<WorkspaceStore> m_store;
    QPointer<QWindow> m_window;
    QString m_typed;
    bool m_isDeleting = false;
    QString m_errorMessage;
};

} // namespace vesko
