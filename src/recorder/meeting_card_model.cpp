/*
 * Turns the state of the meeting coordinator and its recorder into what the floating card
 * displays, and decides when that card folds. The getters that read the coordinator compute their
 * answer at each call, so the signals relayed in the constructor are what makes the view read them
 * again. Kept here are the expanded flag, the compactness last announced, the panel flag and two
 * timers, one for the fold and one for the running texts. Clicks go the other way, through
 * perform(). The coordinator is held weakly, and the getters fall back to neutral values once it
 * is gone.
 */
#include "recorder/meeting_card_model.h"

#include "recorder/recorder_rules.h"

#include <QLoggingCategory>
#include <QProcess>
#include <QStandardPaths>

using namespace std::chrono_literals;

namespace vesko {

Q_LOGGING_CATEGORY(lcCard, "ai.tarnwick.app.MeetingCard")

MeetingCardModel::MeetingCardModel(MeetingCoordinator *coordinator, Clock *clock, QObject *parent)
    : QObject(parent)
    , m_coordinator(coordinator)
    , m_clock(clock)
    , m_collapse(clock->createTimer(this))
    , m_ticker(clock->createTimer(this))
{
    m_collapse->setSingleShot(true);
    connect(m_collapse.get(), &Timer::timeout, this, [this] { setExpanded(false); });
    connect(m_ticker.get(), &Timer::timeout, this, &MeetingCardModel::tick);
    m_lastCompact = isCompact();

    // A new recording opens the card and gives it two seconds before it folds. expand() has to
    // come first, because it stops the collapse timer that scheduleCollapse() then starts.
    connect(coordinator, &MeetingCoordinator::cardChanged, this, [this] {
        if (m_coordinator->cardKind() == MeetingCoordinator::CardKind::Recording) {
            expand();
            scheduleCollapse(2000ms);
        }
        Q_EMIT cardChanged();
        updateTicking();
        noteCompactness();
        Q_EMIT layoutChangeRequested();
    });
    connect(coordinator, &MeetingCoordinator::signedInUserIdChanged, this,
            &MeetingCardModel::cardChanged);
    connect(coordinator, &MeetingCoordinator::widgetShownCountChanged, this, [this] {
        expand();
        scheduleCollapse(2500ms);
    });
    // hasCountdown is announced by countdownChanged but countdownText by tick, so both go out;
    // without the tick the text would stay stale until the ticker's next turn.
    connect(coordinator, &MeetingCoordinator::autoStopAtChanged, this, [this] {
        Q_EMIT countdownChanged();
        Q_EMIT tick();
        noteCompactness();
        Q_EMIT layoutChangeRequested();
    });

    MeetingRecorder *recorder = coordinator->recorder();
    // elapsedText listens to tick, not to recorderChanged, so the extra tick shows a new start
    // time at once.
    const auto recorderChange = [this] {
        Q_EMIT recorderChanged();
        Q_EMIT tick();
    };
    connect(recorder, &MeetingRecorder::phaseChanged, this, recorderChange);
    connect(recorder, &MeetingRecorder::systemAudioChanged, this, recorderChange);
    connect(recorder, &MeetingRecorder::meetingChanged, this, recorderChange);
    connect(recorder, &MeetingRecorder::startedAtChanged, this, recorderChange);
    connect(recorder, &MeetingRecorder::micLevelChanged, this, &MeetingCardModel::levelsChanged);
    connect(recorder, &MeetingRecorder::systemLevelChanged, this, &MeetingCardModel::levelsChanged);
    // The blocked flag is an input of isCompact(). On the recording card the layout is measured
    // again even if the compactness did not move.
    connect(recorder, &MeetingRecorder::systemAudioLooksBlockedChanged, this, [this] {
        Q_EMIT recorderChanged();
        const bool recordingLayout = cardKind() == Recording;
        noteCompactness();
        if (recordingLayout)
            Q_EMIT layoutChangeRequested();
    });
    updateTicking();
}

MeetingCardModel::~MeetingCardModel() = default;

int MeetingCardModel::cardKind() const
{
    // The cast needs Kind and the coordinator's CardKind to number their states alike; a state
    // moved in one must be moved in the other.
    return m_coordinator ? int(m_coordinator->cardKind()) : Hidden;
}

bool MeetingCardModel::isCompact() const
{
    // Each of these four inputs has a signal path that ends in noteCompactness(). A fifth would
    // need one too, or isCompactChanged would be missed.
    return m_coordinator
        && isCompactCard(cardKind() == Recording, m_expanded,
                         m_coordinator->autoStopAt().has_value(),
                         m_coordinator->recorder()->systemAudioLooksBlocked());
}

bool MeetingCardModel::signedIn() const
{
    return m_coordinator && m_coordinator->signedInUserId().has_value();
}

QString MeetingCardModel::promptTitle() const
{
    if (!m_coordinator || !m_coordinator->card().app)
        return QString();
    return meetingPromptTitle(signedIn(), *m_coordinator->card().app);
}

bool MeetingCardModel::showsNeverAsk() const
{
    return m_coordinator && m_coordinator->card().app
        && m_coordinator->card().app->kind == MeetingApp::Kind::Other;
}

QString MeetingCardModel::neverAskText() const
{
    if (!showsNeverAsk())
        return QString();
    return QStringLiteral("Never ask for ") + m_coordinator->card().app->name;
}

QString MeetingCardModel::elapsedText() const
{
    return formatElapsed(m_coordinator ? m_coordinator->recorder()->elapsed() : 0);
}

QString MeetingCardModel::subtitle() const
{
    return recordingSubtitle(m_coordinator ? m_coordinator->recorder()->meeting() : std::nullopt);
}

double MeetingCardModel::micLevel() const
{
    return m_coordinator ? m_coordinator->recorder()->micLevel() : 0;
}

double MeetingCardModel::systemLevel() const
{
    return m_coordinator ? m_coordinator->recorder()->systemLevel() : 0;
}

int MeetingCardModel::micLitCount() const
{
    return meterLitCount(m_coordinator ? m_coordinator->recorder()->micLevel() : 0);
}

int MeetingCardModel::systemLitCount() const
{
    return meterLitCount(m_coordinator ? m_coordinator->recorder()->systemLevel() : 0);
}

bool MeetingCardModel::isMicOnly() const
{
    return m_coordinator
        && m_coordinator->recorder()->systemAudio() == MeetingRecorder::SystemAudio::Unavailable;
}

bool MeetingCardModel::systemAudioLooksBlocked() const
{
    return m_coordinator && m_coordinator->recorder()->systemAudioLooksBlocked();
}

bool MeetingCardModel::stopEnabled() const
{
    return m_coordinator && m_coordinator->recorder()->phase() == MeetingRecorder::Phase::Recording;
}

bool MeetingCardModel::hasCountdown() const
{
    return m_coordinator && m_coordinator->autoStopAt().has_value();
}

QString MeetingCardModel::countdownText() const
{
    if (!hasCountdown())
        return QString();
    // The qualifier is needed: inside the class the plain name finds this member, which takes no
    // arguments, and not the free function.
    return vesko::countdownText(countdownSeconds(m_clock->now(), *m_coordinator->autoStopAt()));
}

void MeetingCardModel::setPanelShown(bool shown)
{
    if (m_panelShown == shown)
        return;
    m_panelShown = shown;
    Q_EMIT panelShownChanged();
}

void MeetingCardModel::pointerEntered()
{
    expand();
}

void MeetingCardModel::pointerLeft()
{
    scheduleCollapse(2500ms);
}

void MeetingCardModel::pillClicked()
{
    expand();
}

void MeetingCardModel::primaryAction()
{
    perform(int(signedIn() ? MeetingCoordinator::CardAction::start
                           : MeetingCoordinator::CardAction::openApp));
}

void MeetingCardModel::perform(int action)
{
    // The number arrives as a plain int, so it is checked before the cast: -1 or 8 is dropped
    // without a call.
    if (m_coordinator && action >= 0 && action <= 7)
        m_coordinator->perform(MeetingCoordinator::CardAction(action));
}

void MeetingCardModel::openAudioCaptureSettings()
{
    if (!openSoundSettings())
        qCInfo(lcCard) << "no sound settings program is installed";
}

void MeetingCardModel::scheduleCollapse(std::chrono::milliseconds after)
{
    // The latest request replaces the pending one. A recording that starts at 0 s would fold at 2
    // s, but if the pointer leaves at 1.5 s the fold moves to 4 s.
    m_collapse->stop();
    m_collapse->start(after);
}

bool MeetingCardModel::hasPendingCollapse() const
{
    return m_collapse->isActive();
}

void MeetingCardModel::expand()
{
    // Stopped even if the card is already open, because setExpanded() then returns early and the
    // old wait would still fold it. The card now stays open until a caller schedules a collapse.
    m_collapse->stop();
    setExpanded(true);
}

void MeetingCardModel::setExpanded(bool expanded)
{
    if (m_expanded == expanded)
        return;
    m_expanded = expanded;
    Q_EMIT expandedChanged();
    noteCompactness();
}

void MeetingCardModel::noteCompactness()
{
    const bool compact = isCompact();
    if (compact == m_lastCompact)
        return;
    // Stored before the signals, so that a handler leading back here finds no difference and the
    // announcement is not repeated.
    m_lastCompact = compact;
    Q_EMIT isCompactChanged();
    Q_EMIT layoutChangeRequested();
}

void MeetingCardModel::updateTicking()
{
    // The running time and the countdown change once a second, and only on the recording card.
    if (cardKind() == Recording) {
        // cardChanged can come again during a recording; restarting a running ticker would put off
        // the next second each time.
        if (!m_ticker->isActive())
            m_ticker->start(1000ms);
    } else {
        m_ticker->stop();
    }
}

QStringList soundSettingsPrograms()
{
    return { QStringLiteral("gnome-control-center"), QStringLiteral("pavucontrol"),
             QStringLiteral("pavucontrol-qt"), QStringLiteral("systemsettings") };
}

bool openSoundSettings()
{
    // First the output page (it lists the monitor that carries the other side of a call).
    const QStringList programs = soundSettingsPrograms();
    for (const QString &program : programs) {
        const QString path = QStandardPaths::findExecutable(program);
        if (path.isEmpty())
            continue;
        QStringList arguments;
        // Each program has its own argument for the page to open. The prefix test covers
        // pavucontrol-qt as well.
        if (program == QLatin1String("gnome-control-center"))
            arguments << QStringLiteral("sound");
        else if (program.startsWith(QLatin1String("pavucontrol")))
            arguments << QStringLiteral("--tab=4");
        else if (program == QLatin1String("systemsettings"))
            arguments << QStringLiteral("kcm_pulseaudio");
        // A program that is found but fails to start does not end the search; the next one is
        // tried, and false is returned only after the last.
        if (QProcess::startDetached(path, arguments))
            return true;
    }
    return false;
}

} // namespace vesko
