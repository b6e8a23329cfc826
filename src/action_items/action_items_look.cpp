#include "action_items/action_items_look.h"

#include "action_items/enriched_action_item.h"
#include "model/note_content.h"
#include "model/user_characters.h"

#include <cmath>
#include <cstdint>

namespace vesko {

namespace {

// The cubic timing curve with control points (x1, y1) and (x2, y2), at progress x in [0, 1].
double timingCurve(double x, double x1, double y1, double x2, double y2)
{
    x = std::clamp(x, 0.0, 1.0);
    const auto bezier = [](double t, double p1, double p2) {
        const double u = 1 - t;
        return 3 * u * u * t * p1 + 3 * u * t * t * p2 + t * t * t;
    };
    // Solve x(t) = x by bisection: the curve's x grows with t for control points in [0, 1].
    double low = 0, high = 1, t = x;
    for (int i = 0; i < 40; ++i) {
        t = (low + high) / 2;
        if (bezier(t, x1, x2) < x)
            low = t;
        else
            high = t;
    }
    return bezier(t, y1, y2);
}

} // namespace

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
    double p = std::fmod(seconds - 0.3 * bar, 0.9) / 0.9;
    if (p < 0)
        p += 1;
    if (p < 0.5)
        return timingCurve(2 * p, 0.42, 0, 0.58, 1);
    return 1 - timingCurve(2 * (p - 0.5), 0.42, 0, 0.58, 1);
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
