#pragma once

#include "platform/update_user_driver.h"

#include <QObject>
#include <QtQml/qqml.h>
#include <QtQml/qqmlregistration.h>

namespace vesko {

// The update engine's window model, as the window's view sees it.
struct UpdateUserDriverForeign
{
    Q_GADGET
    QML_FOREIGN(vesko::UpdateUserDriver)
    QML_NAMED_ELEMENT(UpdateUserDriver)
    QML_UNCREATABLE("The update engine owns its window")
};

} // namespace vesko
