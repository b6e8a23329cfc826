#pragma once

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace vesko {

// What the About panel says of this build: its version and copyright, from the compiled-in
// information dictionary.
class AboutInfo : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

    Q_PROPERTY(QString version READ version CONSTANT)
    Q_PROPERTY(QString copyright READ copyright CONSTANT)

public:
    using QObject::QObject;

    static QString version();
    static QString copyright();
};

} // namespace vesko
