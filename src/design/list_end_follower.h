#pragma once

#include "design/list_end_rule.h"

#include <QJSValue>
#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

#include <functional>

class QQuickItem;
class QVariantAnimation;

namespace vesko {

// Keeps a chat list at its end. Attached to a ListView or a Flickable (`ListEndFollower.follows:
// true`), it follows new rows and the content the view says changed, keeps a reader at the end
// there while the rows under them grow or the list gets shorter, gives way to the reader's own
// scrolling and to a glide, and glides the list where the view asks (its end, a quoted message).
// What it does on each change is listEndMove's decision; this class watches the list, keeps what
// the rule needs to know, and carries the moves out.
class ListEndFollower : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Attached to a ListView or Flickable: ListEndFollower.follows")
    QML_ATTACHED(ListEndFollower)

    Q_PROPERTY(bool follows READ follows WRITE setFollows NOTIFY followsChanged)
    Q_PROPERTY(Policy policy READ policy WRITE setPolicy NOTIFY policyChanged)
    // A reader less than this far above the end counts as at the end.
    Q_PROPERTY(double endSlack READ endSlack WRITE setEndSlack NOTIFY endSlackChanged)
    // Glides become jumps.
    Q_PROPERTY(bool reduceMotion READ reduceMotion WRITE setReduceMotion NOTIFY reduceMotionChanged)
    Q_PROPERTY(bool atEnd READ atEnd NOTIFY atEndChanged)
    Q_PROPERTY(bool gliding READ gliding NOTIFY glidingChanged)

public:
    enum Policy {
        WhileAtEnd, // for a reader at the end; one who scrolled away is left alone
        Always, // every change brings the list back to its end
    };
    Q_ENUM(Policy)

    explicit ListEndFollower(QObject *attachee);
    ~ListEndFollower() override;

    static ListEndFollower *qmlAttachedProperties(QObject *object);

    bool follows() const { return m_follows; }
    void setFollows(bool follows);
    Policy policy() const { return m_policy; }
    void setPolicy(Policy policy);
    double endSlack() const { return m_endSlack; }
    void setEndSlack(double slack);
    bool reduceMotion() const { return m_reduceMotion; }
    void setReduceMotion(bool reduce);
    bool atEnd() const { return m_atEnd; }
    bool gliding() const;

    // To the end at once, and again next turn once the rows near the end are measured (unless
    // the reader has gone elsewhere by then).
    Q_INVOKABLE void showEnd();
    // Glides to the end from where the list is.
    Q_INVOKABLE void glideToEnd();
    // Glides where `place` (a function that positions the list) puts it; once there, `place`
    // runs again for the rows measured on the way.
    Q_INVOKABLE void glideTo(const QJSValue &place);
    // The rows' content changed without a row coming or going (a streamed piece, an answer
    // starting or ending): followed a turn later, with the other changes of that turn.
    Q_INVOKABLE void follow();

Q_SIGNALS:
    void followsChanged();
    void policyChanged();
    void endSlackChanged();
    void reduceMotionChanged();
    void atEndChanged();
    void glidingChanged();

private Q_SLOTS:
    void onShown();
    void onContentYChanged();
    void onContentHeightChanged();
    void onHeightChanged();
    void onCountChanged();

private:
    void watch(bool on);
    ListEndSituation situation(ListEndChange change) const;
    void consider(ListEndChange change);
    void apply(ListEndMove move);
    void updateAtEnd();

    double contentY() const;
    void setContentY(double y);
    bool isEmpty() const;
    bool estimatedHeights() const;
    void placeAtEnd();
    void glide(std::function<void()> place);
    void stopGlide();
    void placeNow();
    void placeAgainLater(std::function<void()> place);
    void hold();
    void followTurn();
    void heldTurn();
    void secondTrip();

    QPointer<QQuickItem> m_list;
    QVariantAnimation *m_glide = nullptr;
    std::function<void()> m_glidePlace;
    std::function<void()> m_placeAgain;
    QList<QMetaObject::Connection> m_watching;

    bool m_follows = false;
    Policy m_policy = WhileAtEnd;
    double m_endSlack = 1;
    bool m_reduceMotion = false;
    bool m_atEnd = true;
    bool m_shown = false;

    // The changes of this turn, followed on the next.
    bool m_followQueued = false;
    bool m_rowsChanged = false;
    bool m_rowsAtEnd = false;
    bool m_contentChanged = false;
    bool m_endRequested = false;

    // The glide itself moves the list (a move by anything else is the list moving under it).
    bool m_glideMoving = false;
    bool m_holding = false;
    double m_heldAt = 0;
    bool m_secondTripQueued = false;
    double m_endShownAt = 0;
};

} // namespace vesko
