#include "signin/email_verification_model.h"

#include "signin/verification_code.h"

namespace vesko {

EmailVerificationModel::EmailVerificationModel(QObject *parent)
    : QObject(parent)
{
}

void EmailVerificationModel::setAuthentication(AuthenticationStore *authentication)
{
    if (m_authentication == authentication)
        return;
    for (const QMetaObject::Connection &connection : std::as_const(m_connections))
        disconnect(connection);
    m_connections.clear();
    m_authentication = authentication;
    m_lastOperation = m_authentication ? m_authentication->operation() : std::nullopt;
    // Another store is another code step: nothing typed for the last one counts.
    if (!m_code.isEmpty()) {
        m_code.clear();
        Q_EMIT codeChanged();
    }
    if (m_authentication) {
        m_connections << connect(m_authentication, &AuthenticationStore::operationChanged, this,
                                 &EmailVerificationModel::operationChanged);
        m_connections << connect(m_authentication,
                                 &AuthenticationStore::resendCooldownSecondsChanged, this,
                                 &EmailVerificationModel::stateChanged);
    }
    Q_EMIT authenticationChanged();
    Q_EMIT stateChanged();
}

void EmailVerificationModel::setCode(const QString &typed)
{
    const QString cleaned = cleanVerificationCode(typed, kCodeLength);
    const bool edited = cleaned != m_code;
    m_code = cleaned;
    // Told also when only the field's text was unclean, so that the field shows the clean code.
    if (edited || cleaned != typed)
        Q_EMIT codeChanged();
    if (edited && cleaned.size() == kCodeLength && m_authentication
        && !m_authentication->operation()) {
        m_authentication->startVerifyEmailCode(cleaned);
    }
}

bool EmailVerificationModel::busy() const
{
    return m_authentication && m_authentication->operation().has_value();
}

bool EmailVerificationModel::verifying() const
{
    return m_authentication
        && m_authentication->operation() == AuthenticationStore::Operation::verifyEmail;
}

bool EmailVerificationModel::resendAvailable() const
{
    return m_authentication && !busy() && m_authentication->resendCooldownSeconds() == 0;
}

QString EmailVerificationModel::resendCaption() const
{
    if (m_authentication
        && m_authentication->operation() == AuthenticationStore::Operation::resendEmail)
        return tr("Sending…");
    const int remaining = m_authentication ? m_authentication->resendCooldownSeconds() : 0;
    return remaining == 0 ? tr("Resend") : tr("Resend (%1)").arg(remaining);
}

QString EmailVerificationModel::resendAccessibleName() const
{
    const int remaining = m_authentication ? m_authentication->resendCooldownSeconds() : 0;
    return remaining == 0 ? tr("Resend code")
                          : tr("Resend code, available in %1 seconds").arg(remaining);
}

void EmailVerificationModel::resend()
{
    if (resendAvailable())
        m_authentication->startResendEmailCode();
}

void EmailVerificationModel::back()
{
    if (m_authentication && !busy())
        m_authentication->backToSignIn();
}

void EmailVerificationModel::dismissMessage()
{
    if (m_authentication)
        m_authentication->setMessage(QString());
}

void EmailVerificationModel::operationChanged()
{
    const auto previous = m_lastOperation;
    m_lastOperation = m_authentication ? m_authentication->operation() : std::nullopt;
    // A verification that ended without changing the phase failed: start over at the first box.
    if (previous == AuthenticationStore::Operation::verifyEmail && !m_lastOperation
        && m_authentication && !m_authentication->message().isEmpty()) {
        if (!m_code.isEmpty()) {
            m_code.clear();
            Q_EMIT codeChanged();
        }
        Q_EMIT verificationFailed();
    }
    Q_EMIT stateChanged();
}

} // namespace vesko
