#pragma once

#include "platform/clock.h"
#include "recording/meeting_card_window_controller.h"

#include <QPointer>
#include <QQuickView>
#include <QRect>

#include <memory>
#include <optional>

class QQmlEngine;

namespace vesko {

class MeetingCardModel;
class MeetingCoordinator;

// Where the card's window goes for a measured size (Qt's frames, y downwards): while it stays on
// screen its top-right corner keeps its place, wherever the user dragged it; shown afresh it
// goes 12 points in from the top-right corner of the available area (the zero rectangle when
// there is no screen). Nothing for an empty size, so the frame is left as it was.
std::optional<QRect> meetingCardFrame(const QRect &current, bool visible, bool reset,
                                      const QSize &fitting, const std::optional<QRect> &available);

// The Qt Quick window of the card: a press that no control takes moves the window, through the
// window manager when it can, by hand otherwise.
class MeetingCardQuickView : public QQuickView
{
    Q_OBJECT
public:
    using QQuickView::QQuickView;

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    std::optional<QPoint> m_dragOffset;
};

// The floating card's panel: a frameless tool window above every other, on every workspace and
// out of the task bar, that never takes the keyboard focus, so the user's own application stays
// in front while its buttons are clicked. Made once by the coordinator, then shown and hidden.
class MeetingCardWindow : public MeetingCardPanel
{
public:
    // `engine` is the application's QML engine (the card's own when none is given).
    MeetingCardWindow(MeetingCoordinator *coordinator, QQmlEngine *engine,
                      Clock *clock = Clock::system());
    ~MeetingCardWindow() override;

    bool isVisible() const override;
    void orderFront() override;
    void orderOut() override;
    void layout(bool reset) override;

    QQuickView *view() const { return m_view.get(); }
    MeetingCardModel *model() const { return m_model.get(); }
    bool isMasked() const { return m_masked; }

    // Makes every card of `coordinator`'s kind a window over `engine` from now on.
    static void install(QQmlEngine *engine);

private:
    void updateMask();

    std::unique_ptr<MeetingCardModel> m_model;
    std::unique_ptr<MeetingCardQuickView> m_view;
    bool m_masked = false;
};

} // namespace vesko
