#pragma once

#include <QPointer>
#include <QQuickItem>
#include <QQuickWindow>
#include <QtQml/qqmlregistration.h>

namespace vesko {

// The time of a looping decoration (a shimmer, a breathing waveform): seconds since it first ran,
// stepped by one process-wide timer at `rate` steps a second while the clock runs. It runs while
// `running` is set (the caller's reduce-motion rule), the item is visible with all its ancestors,
// and its window is shown and exposed; a hidden, minimised or unmapped window stops it.
//
// Every running clock steps on the same timer event, so all decorations on screen move in one
// frame, and the window draws `rate` frames a second rather than one on every display refresh:
// Qt Quick redraws the whole window for any change, and without a GPU that is the cost that counts.
// Decorations compute their look from `elapsed` alone, so a skipped step shows no drift.
class AmbientClock : public QQuickItem
{
    Q_OBJECT
    QML_ELEMENT

    Q_PROPERTY(bool running READ running WRITE setRunning NOTIFY runningChanged)
    Q_PROPERTY(bool ticking READ ticking NOTIFY tickingChanged)
    Q_PROPERTY(double elapsed READ elapsed NOTIFY elapsedChanged)
    Q_PROPERTY(int rate READ rate CONSTANT)

public:
    explicit AmbientClock(QQuickItem *parent = nullptr);
    ~AmbientClock() override;

    bool running() const { return m_running; }
    void setRunning(bool running);
    // Whether the shared timer steps this clock now.
    bool ticking() const { return m_ticking; }
    double elapsed() const { return m_elapsed; }
    static int rate();

Q_SIGNALS:
    void runningChanged();
    void tickingChanged();
    void elapsedChanged();

protected:
    void itemChange(ItemChange change, const ItemChangeData &value) override;
    void componentComplete() override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    friend class AmbientTicker;

    void update();
    void step(qint64 nowMs);
    void watch(QQuickWindow *window);

    bool m_running = true;
    bool m_ticking = false;
    double m_elapsed = 0;
    qint64 m_startMs = -1;
    QPointer<QQuickWindow> m_window;
    QMetaObject::Connection m_visibilityConnection;
};

} // namespace vesko
