import QtQuick
import QtTest
import Vesko.Design
import Vesko.Update
import UpdateTestFixture

Item {
    id: stage
    width: 480
    height: 320

    TestCase {
        id: testCase
        name: "UpdateWindow"
        when: windowShown

        Component {
            id: fixtureComponent
            UpdateWindowFixture {}
        }
        Component {
            id: contentComponent
            UpdateWindowContent { width: 412; height: 280 }
        }

        function test_phases_data() {
            return [
                { tag: "checking", arrange: f => f.checking(), heading: "Checking for updates…",
                  secondary: "Cancel", primary: null, press: "secondary", request: "cancel" },
                { tag: "up to date", arrange: f => f.upToDate(), heading: "You’re up to date",
                  message: "Vesko 1.4 is the newest version available.", secondary: null,
                  primary: "OK", press: "primary", request: "dismiss" },
                { tag: "found", arrange: f => f.found("2.0", "Faster search.\n<b>Fixes</b>"),
                  heading: "A new version of Vesko is available",
                  message: "Vesko 2.0 is available; you have 1.4.", notes: "Faster search.\n<b>Fixes</b>",
                  secondary: "Later", primary: "Install Update", press: "primary", request: "install" },
                { tag: "downloading", arrange: f => f.downloading("2.0", 3 * 1048576, 12 * 1048576),
                  heading: "Downloading Vesko 2.0…", message: "3.0 MB of 12.0 MB", secondary: "Cancel",
                  primary: null, press: "secondary", request: "cancel" },
                { tag: "ready", arrange: f => f.ready("2.0", true), heading: "Ready to install",
                  secondary: "Install on Quit", primary: "Install and Relaunch", press: "primary",
                  request: "install" },
                { tag: "ready, not installable", arrange: f => f.ready("2.0", false),
                  heading: "Vesko 2.0 is downloaded", secondary: "Close", primary: "Save to Downloads",
                  press: "primary", request: "save" },
                { tag: "failed", arrange: f => f.failed("Vesko can’t update itself here: /opt/vesko/bin can’t be changed by you."),
                  heading: "Vesko couldn’t update",
                  message: "Vesko can’t update itself here: /opt/vesko/bin can’t be changed by you.",
                  secondary: null, primary: "OK", press: "primary", request: "dismiss" },
            ]
        }

        function test_phases(data) {
            const fixture = createTemporaryObject(fixtureComponent, testCase)
            data.arrange(fixture)
            const content = createTemporaryObject(contentComponent, stage, { driver: fixture.driver })
            compare(findChild(content, "windowHeading").text, data.heading)
            if (data.message !== undefined)
                compare(findChild(content, "windowMessage").text, data.message)
            compare(findChild(content, "windowMessage").textFormat, Text.PlainText)
            const notes = findChild(content, "notesScroller")
            compare(notes.visible, data.notes !== undefined || data.tag.startsWith("ready"))
            if (data.notes !== undefined) {
                compare(findChild(content, "releaseNotes").text, data.notes)
                compare(findChild(content, "releaseNotes").textFormat, TextEdit.PlainText)
            }
            compare(findChild(content, "progressTrack").visible, data.tag === "downloading")
            const secondary = findChild(content, "windowSecondary")
            const primary = findChild(content, "windowPrimary")
            compare(secondary.visible, data.secondary !== null)
            if (data.secondary !== null)
                compare(secondary.text, data.secondary)
            compare(primary.visible, data.primary !== null)
            if (data.primary !== null)
                compare(primary.text, data.primary)
            mouseClick(data.press === "primary" ? primary : secondary)
            compare(fixture.requests, [data.request])
        }

        function test_installing_waits_and_a_saved_archive_is_named() {
            const fixture = createTemporaryObject(fixtureComponent, testCase)
            fixture.ready("2.0", true)
            const content = createTemporaryObject(contentComponent, stage, { driver: fixture.driver })
            fixture.installing()
            const primary = findChild(content, "windowPrimary")
            compare(primary.text, "Restarting…")
            verify(!primary.enabled)
            mouseClick(primary)
            compare(fixture.requests, [])

            fixture.ready("2.0", false)
            fixture.saved("/home/ada/Downloads/vesko-2.0.tar.gz")
            compare(findChild(content, "windowMessage").text, "Saved to /home/ada/Downloads/vesko-2.0.tar.gz")
        }
    }
}
