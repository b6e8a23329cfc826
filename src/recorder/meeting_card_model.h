#pragma once

#include "platform/clock.h"
#include "recording/meeting_coordinator.h"

#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

#include <memory>

namespace vesko {

// What the floating meeting card shows and how it folds into the pill: the card view binds to
// these and sends every click back through perform(). Collapse waits run on the model's clock.
class MeetingCardModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the card window")
    Q_PROPERTY(int cardKind READ cardKind NOTIFY cardChanged)
    Q_PROPERTY(bool expanded READ expanded NOTIFY expandedChanged)
    Q_PROPERTY(bool isCompact READ isCompact NOTIFY isCompactChanged)
    Q_PROPERTY(bool signedIn READ signedIn NOTIFY cardChanged)
    Q_PROPERTY(QString promptTitle READ promptTitle NOTIFY cardChanged)
    Q_PROPERTY(bool showsNeverAsk READ showsNeverAsk NOTIFY cardChanged)
    Q_PROPERTY(QString neverAskText READ neverAskText NOTIFY cardChanged)
    Q_PROPERTY(QString elapsedText READ elapsedText NOTIFY tick)
    Q_PROPERTY(QString subtitle READ subtitle NOTIFY recorderChanged)
    Q_PROPERTY(double micLevel READ micLevel NOTIFY levelsChanged)
    Q_PROPERTY(double systemLevel READ systemLevel NOTIFY levelsChanged)
    Q_PROPERTY(int micLitCount READ micLitCount NOTIFY levelsChanged)
    Q_PROPERTY(int systemLitCount READ systemLitCount NOTIFY levelsChanged)
    Q_PROPERTY(bool isMicOnly READ isMicOnly NOTIFY recorderChanged)
    Q_PROPERTY(bool systemAudioLooksBlocked READ systemAudioLooksBlocked NOTIFY recorderChanged)
    Q_PROPERTY(bool stopEnabled READ stopEnabled NOTIFY recorderChanged)
    Q_PROPERTY(bool hasCountdown READ hasCountdown NOTIFY countdownChanged)
    Q_PROPERTY(QString countdownText READ countdownText NOTIFY tick)
    // Whether the card's window is on screen: the live dot and the spinner run only then.
    Q_PROPERTY(bool panelShown READ panelShown NOTIFY panelShownChanged)
public:
    // The card's states, as the view switches on them.
    enum Kind { Prompt = 0, Hidden = 1, Recording = 2, Saving = 3 };
    Q_ENUM(Kind)

    explicit MeetingCardModel(MeetingCoordinator *coordinator, Clock *clock = Clock::system(),
                              QObject *parent = nullptr);
    ~MeetingCardModel() override;

    int cardKind() const;
    bool expanded() const { return m_expanded; }
    bool isCompact() const;
    bool signedIn() const;
    QString promptTitle() const;
    bool showsNeverAsk() const;
    QString neverAskText() const;
    QString elapsedText() const;
    QString subtitle() const;
    double micLevel() const;
    double systemLevel() const;
    int micLitCount() const;
    int systemLitCount() const;
    bool isMicOnly() const;
    bool systemAudioLooksBlocked() const;
    bool stopEnabled() const;
    bool hasCountdown() const;
    QString countdownText() const;
    bool panelShown() const { return m_panelShown; }
    void setPanelShown(bool shown);

    // Pointer and clicks, as the view reports them.
    Q_INVOKABLE void pointerEntered();
    Q_INVOKABLE void pointerLeft();
    Q_INVOKABLE void pillClicked();
    // The prompt's primary button: start when someone is signed in, else open the application.
    Q_INVOKABLE void primaryAction();
    Q_INVOKABLE void perform(int action);
    // Opens the system's sound settings so that the output can be recorded ("Allow in Settings").
    Q_INVOKABLE void openAudioCaptureSettings();

    void scheduleCollapse(std::chrono::milliseconds after);
    bool hasPendingCollapse() const;

Q_SIGNALS:
    void cardChanged();
    void expandedChanged();
    void isCompactChanged();
    void recorderChanged();
    void levelsChanged();
    void countdownChanged();
    void tick();
    void panelShownChanged();
    // The card's size may have changed: the window re-measures and keeps its top-right corner.
    void layoutChangeRequested();

private:
    void expand();
    void setExpanded(bool expanded);
    void noteCompactness();
    void updateTicking();

    QPointer<MeetingCoordinator> m_coordinator;
    Clock *m_clock;
    bool m_expanded = true;
    bool m_lastCompact = false;
    bool m_panelShown = false;
    std::unique_ptr<Timer> m_collapse;
    std::unique_ptr<Timer> m_ticker;
};

// The sound-settings programs tried in order by "Allow in Settings"; the first one installed is
// started, without a shell.
QStringList soundSettingsPrograms();
bool openSoundSettings();

} // namespace vesko
