#include "design/list_end_follower.h"

#include <QEasingCurve>
#include <QLoggingCategory>
#include <QQmlComponent>
#include <QQuickItem>
#include <QVariantAnimation>
#include <QtQml/qqml.h>

#include <algorithm>
#include <cmath>
#include <utility>

namespace vesko {

namespace {

Q_LOGGING_CATEGORY(lcListEnd, "ai.tarnwick.app.ListEndFollower")

// The kit's quick ease over 0.3 s, as every chat list glides.
constexpr int glideMilliseconds = 300;

QEasingCurve glideCurve()
{
    QEasingCurve curve(QEasingCurve::BezierSpline);
    curve.addCubicBezierSegment({ 0.25, 0.1 }, { 0.25, 1.0 }, { 1.0, 1.0 });
    return curve;
}

double number(const QObject *object, const char *name)
{
    return object->property(name).toDouble();
}

} // namespace

ListEndFollower::ListEndFollower(QObject *attachee)
    : QObject(attachee)
    , m_list(qobject_cast<QQuickItem *>(attachee))
    , m_glide(new QVariantAnimation(this))
{
    m_glide->setDuration(glideMilliseconds);
    m_glide->setEasingCurve(glideCurve());
    connect(m_glide, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
        m_glideMoving = true;
        setContentY(value.toDouble());
        m_glideMoving = false;
    });
    connect(m_glide, &QAbstractAnimation::stateChanged, this, &ListEndFollower::glidingChanged);
    connect(m_glide, &QAbstractAnimation::finished, this, [this] {
        // Rows measured on the way may have moved the place.
        placeAgainLater(std::exchange(m_glidePlace, {}));
    });
    if (!m_list) {
        qCWarning(lcListEnd) << "attached to" << attachee << "which is no ListView or Flickable";
        return;
    }
    // The list shows its end when it first shows, as its component completes (Component.completed):
    // rows made while it is built are in by then. It is attached as the list is built, where the
    // list sets `follows`.
    QObject *component = qmlAttachedPropertiesObject<QQmlComponent>(m_list);
    if (component)
        connect(component, SIGNAL(completed()), this, SLOT(onShown()));
    else
        m_shown = true;
}

ListEndFollower::~ListEndFollower() = default;

ListEndFollower *ListEndFollower::qmlAttachedProperties(QObject *object)
{
    return new ListEndFollower(object);
}

void ListEndFollower::setFollows(bool follows)
{
    if (m_follows == follows)
        return;
    m_follows = follows;
    Q_EMIT followsChanged();
    watch(follows);
}

void ListEndFollower::setPolicy(Policy policy)
{
    if (m_policy == policy)
        return;
    m_policy = policy;
    Q_EMIT policyChanged();
}

void ListEndFollower::setEndSlack(double slack)
{
    if (m_endSlack == slack)
        return;
    m_endSlack = slack;
    Q_EMIT endSlackChanged();
    updateAtEnd();
}

void ListEndFollower::setReduceMotion(bool reduce)
{
    if (m_reduceMotion == reduce)
        return;
    m_reduceMotion = reduce;
    Q_EMIT reduceMotionChanged();
}

bool ListEndFollower::gliding() const
{
    return m_glide->state() == QAbstractAnimation::Running;
}

void ListEndFollower::watch(bool on)
{
    for (const QMetaObject::Connection &connection : std::as_const(m_watching))
        disconnect(connection);
    m_watching.clear();
    if (!on) {
        stopGlide();
        return;
    }
    if (!m_list)
        return;
    m_watching << connect(m_list, SIGNAL(contentYChanged()), this, SLOT(onContentYChanged()))
               << connect(m_list, SIGNAL(contentHeightChanged()), this,
                          SLOT(onContentHeightChanged()))
               << connect(m_list, &QQuickItem::heightChanged, this,
                          &ListEndFollower::onHeightChanged);
    // Only a ListView counts its rows; a column of rows in a Flickable follows its height.
    if (m_list->metaObject()->indexOfSignal("countChanged()") >= 0)
        m_watching << connect(m_list, SIGNAL(countChanged()), this, SLOT(onCountChanged()));
    updateAtEnd();
}

ListEndSituation ListEndFollower::situation(ListEndChange change) const
{
    return {
        .change = change,
        .policy = m_policy == Always ? ListEndPolicy::always : ListEndPolicy::whileAtEnd,
        .estimatedHeights = estimatedHeights(),
        .empty = isEmpty(),
        .atEnd = m_atEnd,
        .endRequested = false,
        .readerScrolling = m_list && m_list->property("moving").toBool(),
        .gliding = gliding(),
        .holding = m_holding,
        .shown = m_shown,
        .movedMeanwhile = false,
    };
}

void ListEndFollower::consider(ListEndChange change)
{
    apply(listEndMove(situation(change)));
}

void ListEndFollower::apply(ListEndMove move)
{
    switch (move) {
    case ListEndMove::stay:
        return;
    case ListEndMove::jump:
        stopGlide();
        placeAtEnd();
        return;
    case ListEndMove::showEnd:
        showEnd();
        return;
    case ListEndMove::glide:
        glideToEnd();
        return;
    case ListEndMove::hold:
        hold();
        return;
    case ListEndMove::placeNow:
        placeNow();
        return;
    }
}

void ListEndFollower::onShown()
{
    if (m_follows)
        consider(ListEndChange::shown);
    m_shown = true;
}

void ListEndFollower::onContentYChanged()
{
    if (gliding() && !m_glideMoving)
        consider(ListEndChange::movedUnderGlide);
    updateAtEnd();
}

// Decided on where the reader was before the change, then measured again.
void ListEndFollower::onContentHeightChanged()
{
    consider(ListEndChange::contentResized);
    updateAtEnd();
}

void ListEndFollower::onHeightChanged()
{
    consider(ListEndChange::viewportResized);
    updateAtEnd();
}

// Rows come before the model has said all (the thread puts the reader's own message at the end
// just after adding it) and before they are laid out: they are followed next turn, on where the
// reader was when they came.
void ListEndFollower::onCountChanged()
{
    m_rowsChanged = true;
    m_rowsAtEnd = m_rowsAtEnd || m_atEnd;
    if (std::exchange(m_followQueued, true))
        return;
    QMetaObject::invokeMethod(this, &ListEndFollower::followTurn, Qt::QueuedConnection);
}

void ListEndFollower::follow()
{
    if (!m_follows)
        return;
    m_contentChanged = true;
    if (std::exchange(m_followQueued, true))
        return;
    QMetaObject::invokeMethod(this, &ListEndFollower::followTurn, Qt::QueuedConnection);
}

void ListEndFollower::followTurn()
{
    m_followQueued = false;
    ListEndSituation rows = situation(ListEndChange::rows);
    rows.atEnd = std::exchange(m_rowsAtEnd, false);
    rows.endRequested = std::exchange(m_endRequested, false);
    const bool rowsChanged = std::exchange(m_rowsChanged, false);
    const bool contentChanged = std::exchange(m_contentChanged, false);
    if (!m_follows)
        return;
    const ListEndMove move = rowsChanged ? listEndMove(rows) : ListEndMove::stay;
    if (move == ListEndMove::stay && contentChanged)
        consider(ListEndChange::content);
    else
        apply(move);
}

void ListEndFollower::updateAtEnd()
{
    if (!m_list || !m_follows)
        return;
    const double end = number(m_list, "originY") + number(m_list, "contentHeight")
        + number(m_list, "bottomMargin") - m_list->height();
    const bool atEnd = end - contentY() < m_endSlack;
    if (m_atEnd == atEnd)
        return;
    m_atEnd = atEnd;
    Q_EMIT atEndChanged();
}

double ListEndFollower::contentY() const
{
    return m_list ? number(m_list, "contentY") : 0;
}

void ListEndFollower::setContentY(double y)
{
    if (m_list)
        m_list->setProperty("contentY", y);
}

bool ListEndFollower::isEmpty() const
{
    if (!m_list)
        return true;
    const QVariant count = m_list->property("count");
    return count.isValid() && count.toInt() == 0;
}

bool ListEndFollower::estimatedHeights() const
{
    return m_list && m_list->metaObject()->indexOfMethod("positionViewAtEnd()") >= 0;
}

void ListEndFollower::placeAtEnd()
{
    if (!m_list)
        return;
    // A ListView knows its end only by laying its last rows out there.
    if (estimatedHeights()) {
        QMetaObject::invokeMethod(m_list, "positionViewAtEnd");
        return;
    }
    const double origin = number(m_list, "originY");
    const double start = origin - number(m_list, "topMargin");
    const double end = origin + number(m_list, "contentHeight") + number(m_list, "bottomMargin")
        - m_list->height();
    setContentY(std::max(start, end));
}

void ListEndFollower::showEnd()
{
    m_endRequested = m_endRequested || m_followQueued;
    stopGlide();
    placeAtEnd();
    m_endShownAt = contentY();
    if (std::exchange(m_secondTripQueued, true))
        return;
    QMetaObject::invokeMethod(this, &ListEndFollower::secondTrip, Qt::QueuedConnection);
}

void ListEndFollower::secondTrip()
{
    m_secondTripQueued = false;
    if (!m_follows)
        return;
    ListEndSituation trip = situation(ListEndChange::secondTrip);
    trip.movedMeanwhile = contentY() != m_endShownAt;
    apply(listEndMove(trip));
}

void ListEndFollower::glideToEnd()
{
    m_endRequested = m_endRequested || m_followQueued;
    glide([this] { placeAtEnd(); });
}

void ListEndFollower::glideTo(const QJSValue &place)
{
    if (!place.isCallable()) {
        qCWarning(lcListEnd) << "glideTo takes a function that places the list";
        return;
    }
    glide([place]() mutable {
        const QJSValue result = place.call();
        if (result.isError())
            qCWarning(lcListEnd) << "placing the list failed:" << result.toString();
    });
}

void ListEndFollower::glide(std::function<void()> place)
{
    stopGlide();
    const double from = contentY();
    place();
    const double to = contentY();
    if (m_reduceMotion || std::abs(to - from) < 1) {
        placeAgainLater(std::move(place));
        return;
    }
    setContentY(from);
    m_glidePlace = std::move(place);
    m_glide->setStartValue(from);
    m_glide->setEndValue(to);
    m_glide->start();
}

void ListEndFollower::stopGlide()
{
    m_glide->stop();
    m_glidePlace = {};
}

void ListEndFollower::placeNow()
{
    std::function<void()> place = std::exchange(m_glidePlace, {});
    stopGlide();
    if (!place)
        return;
    place();
    placeAgainLater(std::move(place));
}

void ListEndFollower::placeAgainLater(std::function<void()> place)
{
    if (!place)
        return;
    const bool queued = bool(m_placeAgain);
    m_placeAgain = std::move(place);
    if (queued)
        return;
    QMetaObject::invokeMethod(
        this, [this] { std::exchange(m_placeAgain, {})(); }, Qt::QueuedConnection);
}

// The reader at the end stays there unless something else moves the list before the next turn:
// their own scrolling, or a glide measuring rows on its way.
void ListEndFollower::hold()
{
    m_holding = true;
    m_heldAt = contentY();
    QMetaObject::invokeMethod(this, &ListEndFollower::heldTurn, Qt::QueuedConnection);
}

void ListEndFollower::heldTurn()
{
    m_holding = false;
    if (!m_follows)
        return;
    ListEndSituation held = situation(ListEndChange::heldTurn);
    held.movedMeanwhile = contentY() != m_heldAt;
    apply(listEndMove(held));
}

} // namespace vesko
