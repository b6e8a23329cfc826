/*
 * Checks how an audio client is turned into a meeting app in two separate steps. On Linux
 * `bundleIdentifierFor` derives a bundle id from what a client says about itself, and
 * `resolveMeetingApp` turns a bundle id into an app, or into nothing for an ignored one. Both are
 * driven by tables of input and expected result, where a failing row prints its input.
 */
#include "recording/meeting_app.h"

#include <gtest/gtest.h>

using namespace vesko;
using Kind = MeetingApp::Kind;

namespace {

// `name` tells a missing name from an empty one, and an `expected` without a value means that the
// bundle is ignored.
struct ResolveCase
{
    const char *bundleId;
    std::optional<QString> name;
    std::optional<MeetingApp> expected;
};

} // namespace

TEST(MeetingAppTest, ResolvesBundlesThroughTheTable)
{
    // A helper such as `com.google.Chrome.helper` belongs to its parent, but
    // `com.microsoft.teamsX` is no Teams, as a longer last part is a different id. Outside the
    // table the name given is used even if empty; with none, the last part that is not empty
    // serves, so `com.example.` gives `example`, and `...`, which has no such part, stands for
    // itself.
    const ResolveCase cases[] = {
        { "us.zoom.xos", std::nullopt, MeetingApp { "zoom", "Zoom", Kind::App } },
        { "us.zoom.xos", QStringLiteral("zoom.us"), MeetingApp { "zoom", "Zoom", Kind::App } },
        { "com.microsoft.teams2", std::nullopt,
          MeetingApp { "teams", "Microsoft Teams", Kind::App } },
        { "com.microsoft.teams", std::nullopt,
          MeetingApp { "teams", "Microsoft Teams", Kind::App } },
        { "com.apple.WebKit.GPU", std::nullopt, MeetingApp { "safari", "Safari", Kind::Browser } },
        { "com.google.Chrome.helper", std::nullopt,
          MeetingApp { "chrome", "Google Chrome", Kind::Browser } },
        { "com.apple.FaceTime", std::nullopt, MeetingApp { "facetime", "FaceTime", Kind::App } },
        { "com.microsoft.teamsX", std::nullopt,
          MeetingApp { "bundle:com.microsoft.teamsX", "teamsX", Kind::Other } },
        { "com.example.Recorder", QStringLiteral("Recorder Pro"),
          MeetingApp { "bundle:com.example.Recorder", "Recorder Pro", Kind::Other } },
        { "com.example.Recorder", std::nullopt,
          MeetingApp { "bundle:com.example.Recorder", "Recorder", Kind::Other } },
        { "com.example.Recorder", QString(""),
          MeetingApp { "bundle:com.example.Recorder", "", Kind::Other } },
        { "com.example.", std::nullopt,
          MeetingApp { "bundle:com.example.", "example", Kind::Other } },
        { "...", std::nullopt, MeetingApp { "bundle:...", "...", Kind::Other } },
        { "com.apple.siri.embeddedspeech", std::nullopt, std::nullopt },
        { "com.apple.speechsynthesisd", std::nullopt, std::nullopt },
        { "ai.tarnwick.app", std::nullopt, std::nullopt },
        { "ai.tarnwick.app.helper", std::nullopt, std::nullopt },
        { "org.PulseAudio.pavucontrol", std::nullopt, std::nullopt },
        { "org.freedesktop.speechd", std::nullopt, std::nullopt },
    };
    for (const ResolveCase &c : cases) {
        const auto app = resolveMeetingApp(QString::fromLatin1(c.bundleId), c.name);
        EXPECT_EQ(app, c.expected) << c.bundleId;
    }
}

TEST(MeetingAppTest, TableMatchingIsCaseSensitive)
{
    EXPECT_FALSE(knownMeetingApp(QStringLiteral("US.ZOOM.XOS")).has_value());
    EXPECT_FALSE(isIgnoredBundle(QStringLiteral("COM.APPLE.SIRI")));
    // Pins the size of the table, so adding or removing an app means changing this number too.
    EXPECT_EQ(knownMeetingApps().size(), 33u);
}

TEST(MeetingAppTest, DerivesLinuxIdentifiers)
{
    struct Case
    {
        const char *applicationId;
        const char *flatpakId;
        const char *binary;
        const char *expected;
    };
    // The application id wins over the binary, and so does a Flatpak id, even one outside the
    // table: `com.example.Player` stays although the binary is `zoom`. Flatpak ids and binaries
    // can be mapped to the table's spelling, as `us.zoom.Zoom` is to `us.zoom.xos`. An unknown
    // binary gives an empty id.
    const Case cases[] = {
        { "us.zoom.xos", "", "zoom", "us.zoom.xos" },
        { "com.example.Recorder", "", "zoom", "com.example.Recorder" },
        { "", "us.zoom.Zoom", "", "us.zoom.xos" },
        { "", "org.mozilla.firefox", "firefox", "org.mozilla.firefox" },
        { "", "com.example.Player", "zoom", "com.example.Player" },
        { "", "", "zoom", "us.zoom.xos" },
        { "", "", "chrome", "com.google.Chrome" },
        { "", "", "firefox-esr", "org.mozilla.firefox" },
        { "", "", "teams-for-linux", "com.microsoft.teams2" },
        { "", "", "paplay", "" },
        { "", "", "", "" },
    };
    for (const Case &c : cases) {
        EXPECT_EQ(bundleIdentifierFor(QString::fromLatin1(c.applicationId),
                                      QString::fromLatin1(c.flatpakId),
                                      QString::fromLatin1(c.binary)),
                  QString::fromLatin1(c.expected))
            << c.applicationId << "|" << c.flatpakId << "|" << c.binary;
    }
}
