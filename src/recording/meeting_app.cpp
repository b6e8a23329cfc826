/*
 * Turns the audio server's list of clients into meeting sources. snapshotAudioProcesses() gives
 * each running client an identifier through bundleIdentifierFor(), which maps Linux binaries and
 * packagings onto the identifiers used by the table of known apps. resolveMeetingApp() later turns
 * such an identifier into an app: ignored ones give nothing, known ones take the table's id and
 * name, and the rest become apps of kind Other. The tables are constant and the functions keep no
 * state of their own.
 */
#include "recording/meeting_app.h"

#include "platform/pulse_audio.h"

#include <QCoreApplication>

#include <unistd.h>

namespace vesko {

namespace {

using Kind = MeetingApp::Kind;

// Rows that share the second column are one product: a meeting that moves from one such process to
// another keeps its id. Adding a row for a new edition means repeating the id and name exactly,
// since MeetingApp compares both.
constexpr KnownMeetingApp kKnownApps[] = {
    { "us.zoom.xos", "zoom", "Zoom", Kind::App },
    { "com.microsoft.teams2", "teams", "Microsoft Teams", Kind::App },
    { "com.microsoft.teams", "teams", "Microsoft Teams", Kind::App },
    { "Cisco-Systems.Spark", "webex", "Webex", Kind::App },
    { "com.cisco.webexmeetingsapp", "webex", "Webex", Kind::App },
    { "com.webex.meetingmanager", "webex", "Webex", Kind::App },
    { "com.tinyspeck.slackmacgap", "slack", "Slack", Kind::App },
    { "com.hnc.Discord", "discord", "Discord", Kind::App },
    { "com.apple.FaceTime", "facetime", "FaceTime", Kind::App },
    { "com.skype.skype", "skype", "Skype", Kind::App },
    { "net.whatsapp.WhatsApp", "whatsapp", "WhatsApp", Kind::App },
    { "desktop.WhatsApp", "whatsapp", "WhatsApp", Kind::App },
    { "com.facebook.archon", "facebook-messenger", "Messenger", Kind::App },
    { "ru.keepcoder.Telegram", "telegram", "Telegram", Kind::App },
    { "org.telegram.desktop", "telegram", "Telegram", Kind::App },
    { "org.whispersystems.signal-desktop", "signal", "Signal", Kind::App },
    { "com.tencent.meeting", "tencent-meeting", "Tencent Meeting", Kind::App },
    { "com.tencent.xinWeChat", "wechat", "WeChat", Kind::App },
    { "com.bytedance.macos.feishu", "feishu", "Feishu", Kind::App },
    { "com.electron.lark", "lark", "Lark", Kind::App },
    { "com.alibaba.DingTalkMac", "dingtalk", "DingTalk", Kind::App },
    { "com.ringcentral.glip", "ringcentral", "RingCentral", Kind::App },
    { "com.logmein.GoToMeeting", "goto", "GoTo Meeting", Kind::App },
    { "com.logmein.goto", "goto", "GoTo Meeting", Kind::App },
    { "com.google.Chrome", "chrome", "Google Chrome", Kind::Browser },
    { "com.apple.Safari", "safari", "Safari", Kind::Browser },
    { "com.apple.WebKit", "safari", "Safari", Kind::Browser },
    { "company.thebrowser.Browser", "arc", "Arc", Kind::Browser },
    { "com.microsoft.edgemac", "edge", "Microsoft Edge", Kind::Browser },
    { "org.mozilla.firefox", "firefox", "Firefox", Kind::Browser },
    { "com.brave.Browser", "brave", "Brave", Kind::Browser },
    { "com.operasoftware.Opera", "opera", "Opera", Kind::Browser },
    { "com.vivaldi.Vivaldi", "vivaldi", "Vivaldi", Kind::Browser },
};

// These are plain prefixes with no check for a following dot, unlike the rows of kKnownApps.
// "org.kde.plasma" therefore also covers "org.kde.plasmashell", so a short new entry can hide more
// than it seems to.
constexpr const char *kIgnoredPrefixes[] = {
    "com.apple.siri",
    "com.apple.assistant",
    "com.apple.SpeechRecognitionCore",
    "com.apple.speech",
    "com.apple.corespeech",
    "com.apple.dictation",
    "com.apple.accessibility",
    "com.apple.VoiceMemos",
    "com.apple.controlcenter",
    "com.apple.coreaudio",
    // Desktop helpers of Linux sessions that open audio streams without being meetings: volume
    // meters and mixers, the speech dispatcher and screen readers, patchbays, the shell's own
    // event sounds.
    "org.PulseAudio.pavucontrol",
    "org.pulseaudio.pavucontrol",
    "com.saivert.pwvucontrol",
    "org.gnome.VolumeControl",
    "org.gnome.Settings",
    "gnome-control-center",
    "org.gnome.Shell",
    "org.kde.plasma",
    "org.kde.kmix",
    "org.kde.pulseaudio",
    "org.kde.kded",
    "org.freedesktop.speechd",
    "speech-dispatcher",
    "org.gnome.Orca",
    "org.pipewire.Helvum",
    "org.rncbc.qpwgraph",
    "org.freedesktop.impl.portal",
};

// Our own identifier: streams of this application carry it as "application.id".
constexpr char kOwnBundleId[] = "ai.tarnwick.app";

// One step of the mapping onto the known apps: `from` is compared as a whole, and `to` has to be
// an identifier that a row of kKnownApps matches, or the product is treated as an unknown app.
struct Alias
{
    const char *from;
    const char *to;
};

// Names of binaries of the Linux editions of the table's products.
constexpr Alias kBinaryAliases[] = {
    { "zoom", "us.zoom.xos" },
    { "zoom.real", "us.zoom.xos" },
    { "ZoomWebviewHost", "us.zoom.xos" },
    { "teams", "com.microsoft.teams2" },
    { "teams-for-linux", "com.microsoft.teams2" },
    { "CiscoCollabHost", "Cisco-Systems.Spark" },
    { "webex", "Cisco-Systems.Spark" },
    { "slack", "com.tinyspeck.slackmacgap" },
    { "Discord", "com.hnc.Discord" },
    { "discord", "com.hnc.Discord" },
    { "skypeforlinux", "com.skype.skype" },
    { "whatsapp-for-linux", "desktop.WhatsApp" },
    { "telegram-desktop", "org.telegram.desktop" },
    { "Telegram", "org.telegram.desktop" },
    { "signal-desktop", "org.whispersystems.signal-desktop" },
    { "wemeetapp", "com.tencent.meeting" },
    { "wechat", "com.tencent.xinWeChat" },
    { "feishu", "com.bytedance.macos.feishu" },
    { "bytedance-feishu", "com.bytedance.macos.feishu" },
    { "lark", "com.electron.lark" },
    { "dingtalk", "com.alibaba.DingTalkMac" },
    { "ringcentral", "com.ringcentral.glip" },
    { "goto", "com.logmein.goto" },
    { "chrome", "com.google.Chrome" },
    { "google-chrome", "com.google.Chrome" },
    { "google-chrome-stable", "com.google.Chrome" },
    { "msedge", "com.microsoft.edgemac" },
    { "microsoft-edge", "com.microsoft.edgemac" },
    { "firefox", "org.mozilla.firefox" },
    { "firefox-esr", "org.mozilla.firefox" },
    { "firefox-bin", "org.mozilla.firefox" },
    { "brave", "com.brave.Browser" },
    { "brave-browser", "com.brave.Browser" },
    { "opera", "com.operasoftware.Opera" },
    { "vivaldi", "com.vivaldi.Vivaldi" },
    { "vivaldi-bin", "com.vivaldi.Vivaldi" },
};

// Flatpak and desktop-file ids of the same products.
constexpr Alias kIdentifierAliases[] = {
    { "us.zoom.Zoom", "us.zoom.xos" },
    { "com.github.IsmaelMartinez.teams_for_linux", "com.microsoft.teams2" },
    { "com.slack.Slack", "com.tinyspeck.slackmacgap" },
    { "com.discordapp.Discord", "com.hnc.Discord" },
    { "com.skype.Client", "com.skype.skype" },
    { "org.signal.Signal", "org.whispersystems.signal-desktop" },
    { "com.tencent.WeChat", "com.tencent.xinWeChat" },
    { "com.microsoft.Edge", "com.microsoft.edgemac" },
    { "com.opera.Opera", "com.operasoftware.Opera" },
    { "google-chrome", "com.google.Chrome" },
    { "firefox", "org.mozilla.firefox" },
    { "firefox-esr", "org.mozilla.firefox" },
};

// Matches a whole identifier or a child of it: the row "com.google.Chrome" accepts
// "com.google.Chrome.helper" but not "com.google.ChromeBeta". For the same reason
// "com.microsoft.teams2" does not fall into the "com.microsoft.teams" row.
bool matchesRow(const QString &bundleId, const char *row)
{
    const QLatin1String prefix(row);
    if (!bundleId.startsWith(prefix))
        return false;
    // The length is compared first, so at() is reached with a valid index.
    return bundleId.size() == prefix.size() || bundleId.at(prefix.size()) == QLatin1Char('.');
}

// The comparison is exact and case-sensitive, which is why "discord" and "Discord" have separate
// entries. An empty result means that the table has no such key.
QString aliasOf(const QString &key, std::span<const Alias> table)
{
    for (const Alias &alias : table) {
        if (key == QLatin1String(alias.from))
            return QString::fromLatin1(alias.to);
    }
    return {};
}

} // namespace

QString meetingAppKindRawValue(MeetingApp::Kind kind)
{
    switch (kind) {
    case Kind::App:
        return QStringLiteral("app");
    case Kind::Browser:
        return QStringLiteral("browser");
    case Kind::Other:
        return QStringLiteral("other");
    }
    // Reached with a value outside the enum; the switch has no default, so a compiler can warn
    // when a new kind is left out.
    return {};
}

std::span<const KnownMeetingApp> knownMeetingApps()
{
    return kKnownApps;
}

std::span<const char *const> ignoredBundlePrefixes()
{
    return kIgnoredPrefixes;
}

// Looks at the table alone and does not apply the ignore list; callers that need it have to check
// that first.
std::optional<MeetingApp> knownMeetingApp(const QString &bundleId)
{
    for (const KnownMeetingApp &row : kKnownApps) {
        if (matchesRow(bundleId, row.bundleId))
            return MeetingApp { QString::fromLatin1(row.id), QString::fromUtf8(row.name),
                                row.kind };
    }
    return std::nullopt;
}

// Covers our own identifiers as well as the listed helpers, so neither can become a meeting even
// when the user is asked about other apps.
bool isIgnoredBundle(const QString &bundleId)
{
    if (bundleId == QLatin1String(kOwnBundleId))
        return true;
    if (bundleId.startsWith(QLatin1String("ai.tarnwick.")))
        return true;
    for (const char *prefix : kIgnoredPrefixes) {
        if (bundleId.startsWith(QLatin1String(prefix)))
            return true;
    }
    return false;
}

// The ignore list is checked before the table, so an ignored prefix wins over a known row. An
// unknown "org.example.Talk" without a name becomes the id "bundle:org.example.Talk" with the name
// "Talk" and kind Other.
std::optional<MeetingApp> resolveMeetingApp(const QString &bundleId,
                                            const std::optional<QString> &name)
{
    if (isIgnoredBundle(bundleId))
        return std::nullopt;
    if (auto known = knownMeetingApp(bundleId))
        return known;
    MeetingApp app;
    // The "bundle:" prefix keeps these ids apart from the table's short ones; the coordinator
    // strips it again when it stores an app the user does not want to be asked about.
    app.id = QStringLiteral("bundle:") + bundleId;
    app.kind = Kind::Other;
    if (name) {
        app.name = *name;
    } else {
        // Empty parts are skipped so that a trailing dot does not give an empty name. An
        // identifier without any usable part is shown as it is.
        const QStringList parts = bundleId.split(QLatin1Char('.'), Qt::SkipEmptyParts);
        app.name = parts.isEmpty() ? bundleId : parts.last();
    }
    return app;
}

// The first id that is not empty decides, even when no alias knows it; the binary is then not
// looked at. With no application id, the Flatpak id "com.slack.Slack" gives
// "com.tinyspeck.slackmacgap".
QString bundleIdentifierFor(const QString &applicationId, const QString &flatpakId,
                            const QString &binary)
{
    for (const QString &id : { applicationId, flatpakId }) {
        if (id.isEmpty())
            continue;
        const QString alias = aliasOf(id, kIdentifierAliases);
        return alias.isEmpty() ? id : alias;
    }
    // A binary name counts only when the alias table knows it. An unknown program that sets no id
    // yields an empty string, and the snapshot leaves it out.
    if (!binary.isEmpty())
        return aliasOf(binary, kBinaryAliases);
    return {};
}

AudioProcessSnapshot snapshotAudioProcesses()
{
    AudioProcessSnapshot snapshot;
    // Called on the main thread once a second: never waits for the server.
    PulseAudio &pulse = PulseAudio::shared();
    // An unavailable server looks the same to the caller as a moment in which no process uses
    // audio.
    if (!pulse.availableNow())
        return snapshot;
    const qint64 ownPid = ::getpid();
    for (const AudioClient &client : pulse.audioClients()) {
        // Our own streams are dropped by process id, which works even when a stream carries no
        // application id.
        if (!client.running || (client.processId != 0 && client.processId == ownPid))
            continue;
        const QString bundleId
            = bundleIdentifierFor(client.applicationId, client.flatpakId, client.binary);
        if (bundleId.isEmpty())
            continue;
        if (client.direction == AudioClient::Direction::Input) {
            // An empty name is passed on as none, so that resolveMeetingApp() falls back to the
            // last part of the identifier instead of showing a blank.
            std::optional<QString> name;
            if (!client.name.isEmpty())
                name = client.name;
            snapshot.inputs.emplace_back(bundleId, name);
        } else {
            // Several playing streams of one app collapse into one entry of the set.
            snapshot.outputs.insert(bundleId);
        }
    }
    return snapshot;
}

} // namespace vesko
