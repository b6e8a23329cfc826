#pragma once

#include "signin/authentication_store.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace vesko {

// What the code step of signing in by e-mail decides: the typed code is kept to six digits and
// checked as soon as the sixth is there, a verification that ends without signing in clears the
// code for a new try, and the resend link's label, name and availability follow the store.
class EmailVerificationModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT

    Q_PROPERTY(AuthenticationStore *authentication READ authentication WRITE setAuthentication
                   NOTIFY authenticationChanged)
    // The code field's text: whatever is written is cleaned at once (only digits, at most six),
    // and six digits start the verification while the store is idle.
    Q_PROPERTY(QString code READ code WRITE setCode NOTIFY codeChanged)
    Q_PROPERTY(bool busy READ busy NOTIFY stateChanged)
    Q_PROPERTY(bool verifying READ verifying NOTIFY stateChanged)
    Q_PROPERTY(bool resendAvailable READ resendAvailable NOTIFY stateChanged)
    Q_PROPERTY(QString resendCaption READ resendCaption NOTIFY stateChanged)
    Q_PROPERTY(QString resendAccessibleName READ resendAccessibleName NOTIFY stateChanged)

public:
    static constexpr int kCodeLength = 6;

    explicit EmailVerificationModel(QObject *parent = nullptr);

    AuthenticationStore *authentication() const { return m_authentication; }
    void setAuthentication(AuthenticationStore *authentication);
    QString code() const { return m_code; }
    void setCode(const QString &typed);

    bool busy() const;
    bool verifying() const;
    bool resendAvailable() const;
    // "Sending…" while a code is resent, "Resend" once allowed, else "Resend (42)".
    QString resendCaption() const;
    // "Resend code" once allowed, else "Resend code, available in 42 seconds".
    QString resendAccessibleName() const;

    Q_INVOKABLE void resend();
    Q_INVOKABLE void back();
    Q_INVOKABLE void dismissMessage();

Q_SIGNALS:
    void authenticationChanged();
    void codeChanged();
    void stateChanged();
    // A verification ended without signing in: the code was cleared, and the field should take
    // the keyboard again.
    void verificationFailed();

private:
    void operationChanged();

    QPointer<AuthenticationStore> m_authentication;
    QList<QMetaObject::Connection> m_connections;
    QString m_code;
    std::optional<AuthenticationStore::Operation> m_lastOperation;
};

} // namespace vesko
