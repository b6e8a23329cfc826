#pragma once

#include "act/plan_option_model.h"
#include "model/calendar_event_output.h"

#include <QObject>
#include <QtQml/qqmlregistration.h>

#include <functional>

namespace vesko {

class ActPlanCardModel;

// The fields of a calendar invitation plan: its title, when it starts and how long it lasts, the
// guests, and where it takes place (a video call or a location). The guests are typed in the
// card's address field and the description is the card's main text. Reads and edits the card's
// working copy; notifies with the card.
class ActPlanInviteEditor : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("A plan card keeps its own editors")

    Q_PROPERTY(QString title READ title WRITE setTitle NOTIFY changed)
    Q_PROPERTY(bool picksWhen READ picksWhen NOTIFY changed)
    Q_PROPERTY(QString whenText READ whenText NOTIFY changed)
    // Wall-clock day "YYYY-MM-DD" and time "HH:MM" of the start in the event's own zone (now,
    // when the start does not read).
    Q_PROPERTY(QString startDay READ startDay NOTIFY changed)
    Q_PROPERTY(QString startTime READ startTime NOTIFY changed)
    Q_PROPERTY(int durationMinutes READ durationMinutes NOTIFY changed)
    Q_PROPERTY(QString durationLabel READ durationLabel NOTIFY changed)
    Q_PROPERTY(QString guestsText READ guestsText NOTIFY changed)
    Q_PROPERTY(QString videoLinkLabel READ videoLinkLabel NOTIFY changed)
    Q_PROPERTY(bool videoCall READ videoCall WRITE setVideoCall NOTIFY changed)
    Q_PROPERTY(QString location READ location WRITE setLocation NOTIFY changed)
    // "location", "video" or "none": what the read-only place row shows.
    Q_PROPERTY(QString whereKind READ whereKind NOTIFY changed)

public:
    explicit ActPlanInviteEditor(ActPlanCardModel *card);

    QString title() const;
    void setTitle(const QString &title);
    bool picksWhen() const;
    QString whenText() const;
    QString startDay() const;
    QString startTime() const;
    int durationMinutes() const;
    QString durationLabel() const;
    QString guestsText() const;
    QString videoLinkLabel() const;
    bool videoCall() const;
    void setVideoCall(bool on);
    QString location() const;
    void setLocation(const QString &text);
    QString whereKind() const;

    // The rows of the duration picker.
    QList<ActPlanOption> durationOptions() const;

    Q_INVOKABLE void setStartDay(int year, int month, int day);
    Q_INVOKABLE void setStartTime(int hour, int minute);
    Q_INVOKABLE void setDuration(int minutes);

Q_SIGNALS:
    void changed();

private:
    void edit(const std::function<void(CalendarEventOutput &)> &edit);

    ActPlanCardModel *m_card;
};

} // namespace vesko
