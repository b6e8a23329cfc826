#pragma once

#include "design/application_event_monitor.h"

#include <QRectF>
#include <QtQml/qqmlregistration.h>

namespace vesko {

// Watches the application's left and right presses and key presses while a floating menu is
// open. A press outside both the trigger's and the menu's frames (window coordinates; minimum
// edges inside, maximum edges outside) asks for the menu to close on the next turn of the event
// loop and still reaches what lies under the pointer; a press in another window is outside.
// Escape closes it and is swallowed when closesOnEscape is set.
class FloatingMenuMonitor : public ApplicationEventMonitor
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool isPresented READ isPresented WRITE setPresented NOTIFY isPresentedChanged)
    Q_PROPERTY(bool closesOnEscape MEMBER m_closesOnEscape NOTIFY closesOnEscapeChanged)
    Q_PROPERTY(QRectF triggerFrame MEMBER m_triggerFrame NOTIFY framesChanged)
    Q_PROPERTY(QRectF menuFrame MEMBER m_menuFrame NOTIFY framesChanged)

public:
    explicit FloatingMenuMonitor(QQuickItem *parent = nullptr);

    bool isPresented() const { return m_presented; }
    void setPresented(bool presented);
    static int installedCount();

    static bool frameContains(const QRectF &frame, const QPointF &point);

Q_SIGNALS:
    void isPresentedChanged();
    void closesOnEscapeChanged();
    void framesChanged();
    // The monitor closed the menu (outside press or Escape).
    void dismissed();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    bool wantsEvents() const override { return m_presented; }

private:
    void dismiss();

    bool m_presented = false;
    bool m_closesOnEscape = true;
    QRectF m_triggerFrame;
    QRectF m_menuFrame;
};

} // namespace vesko
