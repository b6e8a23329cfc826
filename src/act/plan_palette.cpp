#include "act/plan_palette.h"

namespace vesko {

ActPlanPalette::ActPlanPalette(QObject *parent)
    : QObject(parent)
{
}

void ActPlanPalette::setDark(bool dark)
{
    if (m_dark == dark)
        return;
    m_dark = dark;
    Q_EMIT darkChanged();
}

} // namespace vesko
