#include "update/about_update_model.h"

#include "platform/clock.h"
#include "update/relative_time.h"

namespace vesko {

AboutUpdateModel::Line AboutUpdateModel::describe(bool hasController,
                                                  const SoftwareUpdater::Status &status,
                                                  const std::optional<QDateTime> &lastCheckDate,
                                                  const QDateTime &now, const QLocale &locale)
{
    using Kind = SoftwareUpdater::StatusKind;
    const auto checked = [&]() -> std::optional<QString> {
        if (!lastCheckDate)
            return std::nullopt;
        return QStringLiteral("Checked ") + relativeTime(*lastCheckDate, now, locale);
    };
    if (!hasController)
        return { QStringLiteral("Development build"), Tone::Neutral, Mark::Dot, std::nullopt,
                 Action::None };
    switch (status.kind) {
    case Kind::Checking:
        return { QStringLiteral("Checking for updates…"), Tone::Neutral, Mark::Spinner,
                 std::nullopt, Action::CheckNowDisabled };
    case Kind::UpToDate:
    case Kind::Idle:
        if (status.kind == Kind::Idle && !lastCheckDate)
            return { QStringLiteral("Not checked yet"), Tone::Neutral, Mark::Dot, std::nullopt,
                     Action::CheckNow };
        return { QStringLiteral("Up to date"), Tone::Positive, Mark::CheckMark, checked(),
                 Action::CheckNow };
    case Kind::Available:
        return { QStringLiteral("Update available"), Tone::Accent, Mark::Dot,
                 QStringLiteral("Install Vesko ") + status.version, Action::DownloadAndInstall };
    case Kind::ReadyToInstall:
        return { QStringLiteral("Update available"), Tone::Accent, Mark::Dot,
                 QStringLiteral("Install Vesko ") + status.version, Action::RestartToUpdate };
    case Kind::Failed:
        return { QStringLiteral("Couldn’t check for updates"), Tone::Negative, Mark::Dot,
                 status.message, Action::TryAgain };
    }
    return {};
}

AboutUpdateModel::AboutUpdateModel(QObject *parent)
    : QObject(parent)
{
}

Clock *AboutUpdateModel::clock() const
{
    if (m_clock)
        return m_clock;
    return m_updater ? m_updater->clock() : Clock::system();
}

AboutUpdateModel::~AboutUpdateModel() = default;

void AboutUpdateModel::setClock(Clock *clock)
{
    m_clock = clock;
    m_timer.reset();
    startRefreshing();
    refresh();
}

void AboutUpdateModel::setUpdater(SoftwareUpdater *updater)
{
    if (m_updater == updater)
        return;
    disconnect(m_statusConnection);
    disconnect(m_lastCheckConnection);
    m_updater = updater;
    if (updater) {
        m_statusConnection
            = connect(updater, &SoftwareUpdater::statusChanged, this, &AboutUpdateModel::refresh);
        m_lastCheckConnection = connect(updater, &SoftwareUpdater::lastCheckDateChanged, this,
                                        &AboutUpdateModel::refresh);
    }
    Q_EMIT updaterChanged();
    startRefreshing();
    refresh();
}

void AboutUpdateModel::setRefreshesPeriodically(bool value)
{
    if (m_refreshesPeriodically == value)
        return;
    m_refreshesPeriodically = value;
    if (!value)
        m_timer.reset();
    Q_EMIT refreshesPeriodicallyChanged();
    startRefreshing();
}

void AboutUpdateModel::componentComplete()
{
    m_complete = true;
    startRefreshing();
}

void AboutUpdateModel::startRefreshing()
{
    // The schedule starts when the line is built, and only for the line.
    if (m_timer || !m_refreshesPeriodically || !m_updater || !m_complete)
        return;
    m_timer = clock()->createTimer(this);
    connect(m_timer.get(), &Timer::timeout, this, &AboutUpdateModel::refresh);
    m_timer->start(refreshInterval);
}

void AboutUpdateModel::refresh()
{
    Line line;
    if (m_updater) {
        line = describe(m_updater->hasController(), m_updater->status(), m_updater->lastCheckDate(),
                        clock()->now());
    }
    if (line == m_line)
        return;
    m_line = std::move(line);
    Q_EMIT changed();
}

} // namespace vesko
