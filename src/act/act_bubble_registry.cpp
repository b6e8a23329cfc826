#include "act/act_bubble_registry.h"

#include <QMouseEvent>
#include <QQuickWindow>

namespace vesko {

using namespace Qt::StringLiterals;

namespace {
int installedRegistries = 0;
}

ActBubbleRegistry::ActBubbleRegistry(QQuickItem *parent)
    : ApplicationEventMonitor(installedRegistries, parent)
{
}

bool ActBubbleRegistry::frameContains(const QRectF &frame, const QPointF &point)
{
    return point.x() >= frame.left() && point.x() < frame.right() && point.y() >= frame.top()
        && point.y() < frame.bottom();
}

int ActBubbleRegistry::installedCount()
{
    return installedRegistries;
}

void ActBubbleRegistry::setViewport(const QRectF &frame)
{
    if (frame == m_viewport)
        return;
    m_viewport = frame;
    Q_EMIT viewportChanged();
}

void ActBubbleRegistry::setHeader(const QRectF &frame)
{
    if (frame == m_header)
        return;
    m_header = frame;
    Q_EMIT headerChanged();
}

void ActBubbleRegistry::setEntry(const QString &key, const Entry &entry)
{
    const bool added = !m_entries.contains(key);
    if (added)
        m_order.append(key);
    m_entries.insert(key, entry);
    if (added)
        Q_EMIT entriesChanged();
}

std::optional<ActBubbleRegistry::Entry> ActBubbleRegistry::entry(const QString &key) const
{
    const auto it = m_entries.constFind(key);
    if (it == m_entries.cend())
        return std::nullopt;
    return it.value();
}

void ActBubbleRegistry::setEntry(const QString &key, const QString &messageId, int part,
                                 const QString &text, const QString &role, const QRectF &frame)
{
    setEntry(key,
             Entry { messageId, part, text,
                     role == "vesko"_L1 ? ActMessageRole::vesko : ActMessageRole::user, frame });
}

void ActBubbleRegistry::removeEntry(const QString &key)
{
    if (m_entries.remove(key) == 0)
        return;
    m_order.removeOne(key);
    Q_EMIT entriesChanged();
}

std::optional<ActBubbleRegistry::Entry> ActBubbleRegistry::hitTest(const QPointF &point) const
{
    if (!frameContains(m_viewport, point))
        return std::nullopt;
    if (frameContains(m_header, point))
        return std::nullopt;
    for (const QString &key : m_order) {
        const Entry &entry = m_entries[key];
        if (frameContains(entry.frame, point))
            return entry;
    }
    return std::nullopt;
}

QVariantMap ActBubbleRegistry::entryMap(const Entry &entry)
{
    return { { u"messageId"_s, entry.messageId },
             { u"part"_s, entry.part },
             { u"text"_s, entry.text },
             { u"role"_s, entry.role == ActMessageRole::vesko ? u"vesko"_s : u"user"_s },
             { u"frame"_s, entry.frame } };
}

QVariant ActBubbleRegistry::hitTestPoint(const QPointF &point) const
{
    if (const std::optional<Entry> hit = hitTest(point))
        return entryMap(*hit);
    return {};
}

bool ActBubbleRegistry::eventFilter(QObject *watched, QEvent *event)
{
    // The window's own copy of a press sees each press exactly once.
    if (event->type() != QEvent::MouseButtonPress || watched != window())
        return false;
    const auto *press = static_cast<QMouseEvent *>(event);
    const bool secondary = press->button() == Qt::RightButton
        || (press->button() == Qt::LeftButton && press->modifiers().testFlag(Qt::ControlModifier));
    if (!secondary)
        return false;
    const QPointF point = press->scenePosition();
    const std::optional<Entry> hit = hitTest(point);
    if (!hit)
        return false;
    Q_EMIT secondaryClick(entryMap(*hit), point);
    return true;
}

} // namespace vesko
