#pragma once

#include "store/workspace_store.h"

#include "service/sign_in_records.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

#include <optional>

namespace vesko {

// The name shown for the signed-in account: the trimmed display name, else the part of the
// e-mail address before "@", else "Account".
QString accountDisplayName(const VeskoUser &user);

// The picture to load for an avatar: none for a missing or empty address, for the service's own
// placeholder pictures (anything naming "logo.svg" or the service's domain), after a failed load,
// and for text that is no valid URL. Only https pictures load, or pictures from the service's own
// origin (`serviceBaseURL`, which may be plain http on a developer's machine).
std::optional<QUrl> avatarImageURL(const std::optional<QString> &avatarUrl, bool failed,
                                   const QUrl &serviceBaseURL = QUrl());

// The letter of an initial disc: the first character of `text`, upper-cased; "U" for no text.
QString avatarInitial(const QString &text);

// The text an initial disc is made from: the display name as it is (untrimmed) when there is
// one, else the e-mail address.
QString avatarInitialSource(const VeskoUser &user);

// What the sidebar and the account popup show of the store's user.
class AccountPresentation : public QObject
{
    Q_OBJECT
    QML_ELEMENT

    Q_PROPERTY(WorkspaceStore *store READ store WRITE setStore NOTIFY storeChanged)
    Q_PROPERTY(QString displayName READ displayName NOTIFY accountChanged)
    Q_PROPERTY(QString email READ email NOTIFY accountChanged)
    Q_PROPERTY(QString initial READ initial NOTIFY accountChanged)
    Q_PROPERTY(QString avatarUrl READ avatarUrl NOTIFY accountChanged)

public:
    explicit AccountPresentation(QObject *parent = nullptr);

    WorkspaceStore *store() const { return m_store; }
    void setStore(WorkspaceStore *store);

    QString displayName() const;
    QString email() const;
    QString initial() const;
    // The raw picture address; the view asks imageURL() with its own failed flag.
    QString avatarUrl() const;

    // The picture to load given whether an earlier load of this view failed; empty for none.
    Q_INVOKABLE QUrl imageURL(bool failed) const;

Q_SIGNALS:
    void storeChanged();
    void accountChanged();

private:
    QPointer<WorkspaceStore> m_store;
    QMetaObject::Connection m_userConnection;
};

} // namespace vesko
