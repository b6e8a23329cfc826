#pragma once

#include <QObject>
#include <QString>
#include <QWindow>
#include <QtQml/qqmlregistration.h>

#include <functional>

namespace vesko {

// The custom terminology of the Personalization page: a fixed list for now, shown in the
// system's standard alert. Nothing is stored or edited.
class CustomDictionary : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

    Q_PROPERTY(QString buttonTitle READ buttonTitle CONSTANT)

public:
    using QObject::QObject;

    static QStringList terms();
    static QString message();
    QString buttonTitle() const;

    // Shows the alert, application-modal with its one "OK" button, over `parent`; returns at
    // once (the alert closes itself).
    Q_INVOKABLE void show(QWindow *parent = nullptr);

    // Replaces the alert (tests answer it themselves): gets the message text.
    static std::function<void(const QString &message, QWindow *parent)> &presenter();
};

} // namespace vesko
