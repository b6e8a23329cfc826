import QtQuick
import QtQuick.Controls
import QtTest
import Vesko.Update
import UpdateTestFixture

Item {
    id: stage
    width: 100
    height: 100

    TestCase {
        id: testCase
        name: "CheckForUpdatesButton"

        Component {
            id: fixtureComponent
            UpdaterFixture {}
        }
        Component {
            id: actionComponent
            CheckForUpdatesButton {}
        }

        function test_follows_the_engine_and_opens_its_window() {
            const fixture = createTemporaryObject(fixtureComponent, testCase)
            const action = createTemporaryObject(actionComponent, testCase, { updater: fixture.updater })
            compare(action.text, "Check for Updates…")
            verify(action.enabled)
            fixture.setCanCheck(false)
            verify(!action.enabled)
            fixture.setCanCheck(true)
            action.trigger()
            compare(fixture.windowChecks, 1)
            compare(fixture.informationChecks, 0)
        }
    }
}
