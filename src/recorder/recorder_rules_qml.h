#pragma once

#include <QDateTime>
#include <QObject>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

namespace vesko {

// The recorder controls' rules as the views call them.
class RecorderRules : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
public:
    using QObject::QObject;

    Q_INVOKABLE int litCount(double level) const;
    // The live dot's halo now: {phase, diameter, opacity}.
    Q_INVOKABLE QVariantMap liveDotHalo(const QDateTime &at, bool reduceMotion) const;
    // The record button's face now: {scale, ringWidth, ringOpacity}.
    Q_INVOKABLE QVariantMap pulse(const QDateTime &at) const;
    Q_INVOKABLE QString formatElapsed(double seconds) const;
};

} // namespace vesko
