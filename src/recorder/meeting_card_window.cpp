/*
 * Shows the meeting card in a frameless Qt Quick window and keeps that window fitted to its
 * content. The window owns the model and hands it to the QML view. Layout requests from the model
 * come back to layout() on a later event loop turn, where the root item is measured and the window
 * takes the frame from meetingCardFrame(). Without a compositing manager the window is also cut to
 * the card's outline by a mask. If the QML fails to load there is no root item, and the layout and
 * mask steps do nothing.
 */
#include "recorder/meeting_card_window.h"

#include "platform/card_window_hints.h"
#include "platform/logging.h"
#include "recorder/meeting_card_model.h"
#include "recording/meeting_coordinator.h"

#include <QGuiApplication>
#include <QMouseEvent>
#include <QPainterPath>
#include <QQmlEngine>
#include <QQuickItem>
#include <QRegion>
#include <QScreen>
#include <QTimer>

#include <cmath>

namespace vesko {

VESKO_LOGGING_CATEGORY(lcCardWindow, "MeetingCard");

namespace {

// The card's margin from the edges of the available area.
constexpr int kScreenMargin = 12;

std::optional<QRect> availableArea()
{
    QScreen *screen = QGuiApplication::primaryScreen();
    if (!screen && !QGuiApplication::screens().isEmpty())
        screen = QGuiApplication::screens().constFirst();
    if (!screen)
        return std::nullopt;
    return screen->availableGeometry();
}

} // namespace

std::optional<QRect> meetingCardFrame(const QRect &current, bool visible, bool reset,
                                      const QSize &fitting, const std::optional<QRect> &available)
{
    const int w = fitting.width();
    const int h = fitting.height();
    if (w <= 0 || h <= 0)
        return std::nullopt;
    // The right edge is taken as x + width, since QRect::right() is one less. A card at x 1000 and
    // 360 wide that shrinks to 120 moves to 1000 + 360 - 120 = 1240, so its edge stays at 1360.
    if (!reset && visible)
        return QRect(current.x() + current.width() - w, current.y(), w, h);
    const QRect area = available.value_or(QRect(0, 0, 0, 0));
    // In an area 1920 wide at the origin, a card 360 wide lands at x = 1920 - 360 - 12 = 1548 and
    // y = 12.
    return QRect(area.x() + area.width() - w - kScreenMargin, area.y() + kScreenMargin, w, h);
}

void MeetingCardQuickView::mousePressEvent(QMouseEvent *event)
{
    // The QML items get the press first; an event they accepted belongs to a control and starts no
    // drag.
    QQuickView::mousePressEvent(event);
    if (event->isAccepted() || event->button() != Qt::LeftButton)
        return;
    // The background: the window manager moves the window when it can; without one (or one
    // that does not offer it) the window follows the pointer itself.
    event->accept();
    // The offset is set only for a drag by hand, and its presence is what routes later moves and
    // the release. A press at (1100, 50) on a window at (1000, 20) stores (100, 30), so a move to
    // (1110, 60) puts the window at (1010, 30).
    if (!startSystemMove())
        m_dragOffset = event->globalPosition().toPoint() - position();
}

void MeetingCardQuickView::mouseMoveEvent(QMouseEvent *event)
{
    if (m_dragOffset) {
        setPosition(event->globalPosition().toPoint() - *m_dragOffset);
        event->accept();
        return;
    }
    QQuickView::mouseMoveEvent(event);
}

void MeetingCardQuickView::mouseReleaseEvent(QMouseEvent *event)
{
    if (m_dragOffset) {
        m_dragOffset.reset();
        event->accept();
        return;
    }
    QQuickView::mouseReleaseEvent(event);
}

MeetingCardWindow::MeetingCardWindow(MeetingCoordinator *coordinator, QQmlEngine *engine,
                                     Clock *clock)
    : m_model(std::make_unique<MeetingCardModel>(coordinator, clock))
{
    // Decided once, here: the alpha channel, the transparent colour, the shadow and the mask all
    // depend on it. The surface format has to be set before the native window exists.
    m_masked = !hasCompositingManager();
    m_view = engine ? std::make_unique<MeetingCardQuickView>(engine, nullptr)
                    : std::make_unique<MeetingCardQuickView>();
    m_view->setFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint
                     | Qt::WindowDoesNotAcceptFocus);
    m_view->setTitle(QStringLiteral("Vesko"));
    if (!m_masked) {
        QSurfaceFormat format = m_view->format();
        format.setAlphaBufferSize(8);
        m_view->setFormat(format);
        m_view->setColor(Qt::transparent);
    }
    m_view->setResizeMode(QQuickView::SizeRootObjectToView);
    m_view->resize(360, 120);
    // Has to precede setSource(), which creates the root item with these values.
    m_view->setInitialProperties({ { QStringLiteral("card"), QVariant::fromValue(m_model.get()) },
                                   { QStringLiteral("shadowed"), !m_masked } });
    if (!engine)
        m_view->engine()->addImportPath(QStringLiteral("qrc:/"));
    m_view->setSource(QUrl(QStringLiteral("qrc:/Vesko/Recorder/MeetingCardView.qml")));
    if (m_view->status() == QQuickView::Error) {
        for (const QQmlError &error : m_view->errors())
            qCWarning(lcCardWindow) << error.toString();
    }

    // The card reports size changes; the new size is measured on a later turn, once the change
    // has been applied to the items.
    QObject::connect(
        m_model.get(), &MeetingCardModel::layoutChangeRequested, m_view.get(),
        [view = m_view.get(), this] { QTimer::singleShot(0, view, [this] { layout(false); }); });
    if (QQuickItem *root = m_view->rootObject()) {
        QObject::connect(root, &QQuickItem::implicitHeightChanged, m_view.get(),
                         [this] { updateMask(); });
        QObject::connect(root, &QQuickItem::implicitWidthChanged, m_view.get(),
                         [this] { updateMask(); });
    }
}

// m_view is declared after m_model and so is destroyed first, before the model its items are bound
// to.
MeetingCardWindow::~MeetingCardWindow() = default;

bool MeetingCardWindow::isVisible() const
{
    return m_view->isVisible();
}

void MeetingCardWindow::orderFront()
{
    m_model->setPanelShown(true);
    applyCardWindowHints(m_view.get());
    // Cut before show(), so that the window does not first appear as a full rectangle.
    updateMask();
    // Shown without activation: the window takes no focus, so the user's application keeps it.
    m_view->show();
    applyCardWindowHints(m_view.get());
}

void MeetingCardWindow::orderOut()
{
    m_view->hide();
    // Nothing of the card animates while it is off screen.
    m_model->setPanelShown(false);
}

void MeetingCardWindow::layout(bool reset)
{
    QQuickItem *root = m_view->rootObject();
    if (!root)
        return;
    // Rounded up, since dropping a fraction would clip the card: 119.2 becomes 120.
    const QSize fitting(int(std::ceil(root->implicitWidth())),
                        int(std::ceil(root->implicitHeight())));
    const auto frame = meetingCardFrame(m_view->geometry(), m_view->isVisible(), reset, fitting,
                                        availableArea());
    if (!frame)
        return;
    m_view->setGeometry(*frame);
    updateMask();
    m_view->update();
}

void MeetingCardWindow::updateMask()
{
    if (!m_masked)
        return;
    QQuickItem *root = m_view->rootObject();
    if (!root)
        return;
    // Nothing composes the margin: the window is cut to the card, and what would show through
    // at its rounded edge is the card's own colour.
    const QRectF card = root->property("cardRect").toRectF();
    const qreal radius = root->property("cardRadius").toReal();
    QPainterPath shape;
    shape.addRoundedRect(card, radius, radius);
    m_view->setMask(QRegion(shape.toFillPolygon().toPolygon()));
    m_view->setColor(root->property("surfaceColor").value<QColor>());
}

void MeetingCardWindow::install(QQmlEngine *engine)
{
    // The factory outlives this call. If the engine is destroyed before a card is made, the guard
    // reads null and the window makes an engine of its own.
    QPointer<QQmlEngine> guard(engine);
    MeetingCardWindowController::setPanelFactory(
        [guard](MeetingCoordinator *coordinator) -> std::unique_ptr<MeetingCardPanel> {
            return std::make_unique<MeetingCardWindow>(coordinator, guard.data());
        });
}

} // namespace vesko
