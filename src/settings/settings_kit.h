#pragma once

#include <QObject>
#include <QtQml/qqmlregistration.h>

namespace vesko {

// The extra space a line height multiple gives text of a size: (multiple − 1.2) × size, never
// below 0. The kit sets it as line spacing and adds half of it above and below the text.
double lineHeightExtra(double multiple, double fontSize);

// Measures of the settings kit for its views.
class SettingsKit : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    using QObject::QObject;

    Q_INVOKABLE static double lineExtra(double multiple, double fontSize)
    {
        return lineHeightExtra(multiple, fontSize);
    }
};

} // namespace vesko
