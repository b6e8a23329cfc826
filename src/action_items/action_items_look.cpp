#include "action_items/action_items_look.h"

#include "action_items/enriched_action_item.h"
#include "design/easing_curves.h"
#include "model/note_content.h"
#include "model/user_characters.h"

#include <cmath>
#include <cstdint>

namespace vesko {

int AssigneeAvatar::colorIndex(QStringView name)
{
    std::uint32_t hash = 0;
    for (const QChar unit : name)
        hash = hash * 31u + unit.unicode();
    // The magnitude of the value read as signed: -2147483648 gives 2147483648.
    const std::uint32_t magnitude = (hash & 0x80000000u) ? 0u - hash : hash;
    return int(magnitude % std::uint32_t(kPaletteCount));
}

QString AssigneeAvatar::initial(const QString &name)
{
    return firstCharacters(name.trimmed(), 1).toUpper();
}

double equalizerLevel(double seconds, int bar)
{
    return easedPingPong(seconds - 0.3 * bar, 0.9, solveTimingCurve);
}

QString dockElapsedLabel(double seconds)
{
    if (!std::isfinite(seconds) || seconds < 0)
        return QStringLiteral("0:00");
    return NoteContent::formatDuration(seconds);
}

QString dockTotalLabel(double total)
{
    if (std::isnan(total) || total <= 0)
        return QStringLiteral("–:––");
    return std::isfinite(total) ? NoteContent::formatDuration(total) : QStringLiteral("0:00");
}

bool ActionItemsLook::isUser(const QString &name) const
{
    return namesTheUser(name);
}

QString ActionItemsLook::skipLabel(int seconds) const
{
    return seconds < 0
        ? QStringLiteral("Back ") + QString::number(-seconds) + QStringLiteral(" seconds")
        : QStringLiteral("Forward ") + QString::number(seconds) + QStringLiteral(" seconds");
}

bool ActionItemsLook::isTextEditor(QObject *item) const
{
    return item && (item->inherits("QQuickTextInput") || item->inherits("QQuickTextEdit"));
}

} // namespace vesko
