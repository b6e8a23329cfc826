#pragma once

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace vesko {

// Whether a toast wears the error badge: when it was raised as an error, or when its text
// mentions a failure anywhere ("failed" or "error", any letter case).
bool toastLooksLikeError(const QString &text, bool markedError);

class ToastLook : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    using QObject::QObject;
    Q_INVOKABLE bool isError(const QString &text, bool markedError) const
    {
        return toastLooksLikeError(text, markedError);
    }
};

} // namespace vesko
