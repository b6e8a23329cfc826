#pragma once

#include "design/application_event_monitor.h"
#include "model/act_message.h"

#include <QHash>
#include <QPointF>
#include <QRectF>
#include <QStringList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include <optional>

namespace vesko {

// Where the visible bubbles of one thread are, and the secondary click on them. Each bubble
// reports its frame in window coordinates under its own key; a right click, or a left click with
// Control, in this registry's window that lands on a bubble inside the scroll area and below the
// floating header is swallowed and reported with the bubble and the point. Every other press
// goes on untouched. Presses are watched only while the registry is on screen.
class ActBubbleRegistry : public ApplicationEventMonitor
{
    Q_OBJECT
    QML_ELEMENT

    Q_PROPERTY(QRectF viewport READ viewport WRITE setViewport NOTIFY viewportChanged)
    Q_PROPERTY(QRectF header READ header WRITE setHeader NOTIFY headerChanged)
    Q_PROPERTY(int count READ count NOTIFY entriesChanged)

public:
    struct Entry
    {
        QString messageId;
        int part = 0;
        QString text;
        ActMessageRole role = ActMessageRole::user;
        QRectF frame; // window coordinates

        friend bool operator==(const Entry &, const Entry &) = default;
    };

    // Minimum edges inside, maximum edges outside.
    static bool frameContains(const QRectF &frame, const QPointF &point);

    explicit ActBubbleRegistry(QQuickItem *parent = nullptr);

    QRectF viewport() const { return m_viewport; }
    void setViewport(const QRectF &frame);
    QRectF header() const { return m_header; }
    void setHeader(const QRectF &frame);
    int count() const { return int(m_entries.size()); }

    void setEntry(const QString &key, const Entry &entry);
    std::optional<Entry> entry(const QString &key) const;
    // The bubble under a point in window coordinates: none outside the scroll area or under the
    // header; the first registered bubble whose frame holds the point.
    std::optional<Entry> hitTest(const QPointF &point) const;

    // role: "user" or "vesko"
    Q_INVOKABLE void setEntry(const QString &key, const QString &messageId, int part,
                              const QString &text, const QString &role, const QRectF &frame);
    Q_INVOKABLE void removeEntry(const QString &key);
    // {messageId, part, text, role, frame}, or undefined.
    Q_INVOKABLE QVariant hitTestPoint(const QPointF &point) const;

    static int installedCount();

Q_SIGNALS:
    void viewportChanged();
    void headerChanged();
    void entriesChanged();
    // entry: {messageId, part, text, role, frame}; point in window coordinates.
    void secondaryClick(const QVariantMap &entry, const QPointF &point);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    static QVariantMap entryMap(const Entry &entry);

    // Keys in the order they were first registered, so the first hit is stable.
    QStringList m_order;
    QHash<QString, Entry> m_entries;
    QRectF m_viewport;
    QRectF m_header;
};

} // namespace vesko
