#pragma once

#include "store/workspace_store.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <memory>

namespace vesko {

class Timer;

// The seven seconds of a transcription-ready alert: it counts down in steps of 0.05 s on the
// store's clock, stands still while the pointer rests on the card, and when it runs out clears
// the store's alert, but only while that alert still names this card's note. It also carries the
// card's two actions.
class ReadyAlertCountdown : public QObject
{
    Q_OBJECT
    QML_ELEMENT

    Q_PROPERTY(WorkspaceStore *store READ store WRITE setStore NOTIFY storeChanged)
    Q_PROPERTY(QString noteId READ noteId WRITE setNoteId NOTIFY noteIdChanged)
    Q_PROPERTY(bool hovered READ hovered WRITE setHovered NOTIFY hoveredChanged)
    Q_PROPERTY(double remaining READ remaining NOTIFY remainingChanged)
    Q_PROPERTY(double total READ total CONSTANT)
    Q_PROPERTY(double fraction READ fraction NOTIFY remainingChanged)
    Q_PROPERTY(bool running READ running NOTIFY runningChanged)
    // The title of the note the alert names, while the store's alert is this card's.
    Q_PROPERTY(QString title READ title NOTIFY titleChanged)

public:
    static constexpr double kTotal = 7.0;
    static constexpr double kStep = 0.05;

    explicit ReadyAlertCountdown(QObject *parent = nullptr);
    ~ReadyAlertCountdown() override;

    WorkspaceStore *store() const { return m_store; }
    void setStore(WorkspaceStore *store);
    QString noteId() const { return m_noteId; }
    void setNoteId(const QString &noteId);
    bool hovered() const { return m_hovered; }
    void setHovered(bool hovered);
    double remaining() const { return m_remaining; }
    double total() const { return kTotal; }
    // The share of the countdown still left, for the bar: never below 0.
    double fraction() const;
    bool running() const;
    QString title() const;

    // One step of the countdown; the timer calls it every 0.05 s.
    Q_INVOKABLE void tick();
    // "Open note": clears the alert, selects its note (saving a pending edit of the note being
    // left) and shows the Notes tab.
    Q_INVOKABLE void openNote();
    // "Dismiss" and the close button: clear the store's alert, whichever note it names now.
    Q_INVOKABLE void dismiss();

Q_SIGNALS:
    void storeChanged();
    void noteIdChanged();
    void hoveredChanged();
    void remainingChanged();
    void runningChanged();
    void titleChanged();

private:
    void restartTimer();

    QPointer<WorkspaceStore> m_store;
    QMetaObject::Connection m_alertConnection;
    QString m_noteId;
    bool m_hovered = false;
    double m_remaining = kTotal;
    std::unique_ptr<Timer> m_timer;
};

} // namespace vesko
