#pragma once

#include "update/software_updater.h"

#include <QDateTime>
#include <QLocale>
#include <QObject>
#include <QPointer>
#include <QQmlParserStatus>
#include <QtQml/qqmlregistration.h>

#include <memory>
#include <optional>

namespace vesko {

class Clock;
class Timer;

// The About page's status line and action button, from the updater's state: the pill's text,
// tone and leading mark, the detail text and the one action that fits. With
// `refreshesPeriodically` it also recomputes every 30 seconds from the moment it starts, so that
// "Checked 1 minute ago" stays true while the page is open.
class AboutUpdateModel : public QObject, public QQmlParserStatus
{
    Q_OBJECT
    QML_ELEMENT
    Q_INTERFACES(QQmlParserStatus)

    Q_PROPERTY(SoftwareUpdater *updater READ updater WRITE setUpdater NOTIFY updaterChanged)
    Q_PROPERTY(bool refreshesPeriodically READ refreshesPeriodically WRITE setRefreshesPeriodically
                   NOTIFY refreshesPeriodicallyChanged)
    Q_PROPERTY(QString pillText READ pillText NOTIFY changed)
    Q_PROPERTY(Tone tone READ tone NOTIFY changed)
    Q_PROPERTY(Mark mark READ mark NOTIFY changed)
    Q_PROPERTY(bool hasDetail READ hasDetail NOTIFY changed)
    Q_PROPERTY(QString detail READ detail NOTIFY changed)
    Q_PROPERTY(Action action READ action NOTIFY changed)

public:
    enum class Tone { Neutral, Positive, Accent, Negative };
    Q_ENUM(Tone)
    enum class Mark { Dot, Spinner, CheckMark };
    Q_ENUM(Mark)
    enum class Action {
        None,
        CheckNowDisabled,
        CheckNow,
        TryAgain,
        DownloadAndInstall,
        RestartToUpdate
    };
    Q_ENUM(Action)

    struct Line
    {
        QString pillText;
        Tone tone = Tone::Neutral;
        Mark mark = Mark::Dot;
        std::optional<QString> detail;
        Action action = Action::None;
        friend bool operator==(const Line &, const Line &) = default;
    };

    // The first row of the About page's table that applies.
    static Line describe(bool hasController, const SoftwareUpdater::Status &status,
                         const std::optional<QDateTime> &lastCheckDate, const QDateTime &now,
                         const QLocale &locale = QLocale());

    static constexpr std::chrono::seconds refreshInterval { 30 };

    explicit AboutUpdateModel(QObject *parent = nullptr);
    ~AboutUpdateModel() override;

    SoftwareUpdater *updater() const { return m_updater; }
    void setUpdater(SoftwareUpdater *updater);
    bool refreshesPeriodically() const { return m_refreshesPeriodically; }
    void setRefreshesPeriodically(bool value);
    // The updater's clock unless a test gives another.
    void setClock(Clock *clock);

    QString pillText() const { return m_line.pillText; }
    Tone tone() const { return m_line.tone; }
    Mark mark() const { return m_line.mark; }
    bool hasDetail() const { return m_line.detail.has_value(); }
    QString detail() const { return m_line.detail.value_or(QString()); }
    Action action() const { return m_line.action; }
    const Line &line() const { return m_line; }

    void classBegin() override { m_complete = false; }
    void componentComplete() override;

Q_SIGNALS:
    void updaterChanged();
    void refreshesPeriodicallyChanged();
    void changed();

private:
    void refresh();
    void startRefreshing();

    QPointer<SoftwareUpdater> m_updater;
    Clock *clock() const;

    Clock *m_clock = nullptr;
    std::unique_ptr<Timer> m_timer;
    bool m_refreshesPeriodically = false;
    bool m_complete = true;
    Line m_line;
    QMetaObject::Connection m_statusConnection;
    QMetaObject::Connection m_lastCheckConnection;
};

} // namespace vesko
