#pragma once

#include <QHash>
#include <QMetaType>
#include <QObject>
#include <QSet>
#include <QString>

#include <optional>
#include <span>
#include <vector>

namespace vesko {

// The identity of a meeting source: one id for all the processes and editions of one product.
struct MeetingApp
{
    Q_GADGET
    Q_PROPERTY(QString id MEMBER id)
    Q_PROPERTY(QString name MEMBER name)
    Q_PROPERTY(Kind kind MEMBER kind)
public:
    // The order matters: started meetings are ranked by it.
    enum class Kind { App, Browser, Other };
    Q_ENUM(Kind)

    QString id;
    QString name;
    Kind kind = Kind::Other;

    friend bool operator==(const MeetingApp &, const MeetingApp &) = default;
};

QString meetingAppKindRawValue(MeetingApp::Kind kind);

inline size_t qHash(const MeetingApp &app, size_t seed = 0)
{
    return qHashMulti(seed, app.id, app.name, int(app.kind));
}

struct KnownMeetingApp
{
    const char *bundleId;
    const char *id;
    const char *name;
    MeetingApp::Kind kind;
};

// The meeting apps and browsers, searched in order; the first match wins.
std::span<const KnownMeetingApp> knownMeetingApps();
// Processes that use the microphone or speakers without being meetings.
std::span<const char *const> ignoredBundlePrefixes();

// The first row whose identifier equals `bundleId` or is followed in it by ".".
std::optional<MeetingApp> knownMeetingApp(const QString &bundleId);
bool isIgnoredBundle(const QString &bundleId);
std::optional<MeetingApp> resolveMeetingApp(const QString &bundleId,
                                            const std::optional<QString> &name);

// Linux has no bundle identifiers. A process gets one from its "application.id", else its
// Flatpak id, else from the name of its binary through an alias table onto the identifiers of
// the meeting-app table; ids of known Flatpak or desktop packagings are mapped onto the table
// the same way. Empty when none applies.
QString bundleIdentifierFor(const QString &applicationId, const QString &flatpakId,
                            const QString &binary);

struct AudioProcessSnapshot
{
    // Processes recording audio, in the server's order, duplicates possible.
    std::vector<std::pair<QString, std::optional<QString>>> inputs;
    // Identifiers of the processes playing audio.
    QSet<QString> outputs;
};

// The processes that use audio now, from the audio server's table (kept current by its events;
// no round trip). Our own process is never listed. Empty when no server answers.
AudioProcessSnapshot snapshotAudioProcesses();

} // namespace vesko

Q_DECLARE_METATYPE(vesko::MeetingApp)
