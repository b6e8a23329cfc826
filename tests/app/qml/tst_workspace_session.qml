import QtQuick
import QtTest
import Vesko.App
import AppTestFixture

Item {
    id: root
    width: 1000
    height: 700

    Component {
        id: signInComponent
        SignInFixture {}
    }
    Component {
        id: stackComponent
        OverlayStack {}
    }
    Component {
        id: sessionComponent
        WorkspaceSession {
            anchors.fill: parent
        }
    }

    TestCase {
        name: "WorkspaceSession"
        when: windowShown

        // Sessions go before the sign-in store they read.
        property var sessions: []

        function cleanup() {
            while (sessions.length > 0) {
                const session = sessions.pop()
                if (session)
                    session.destroy()
            }
        }

        function signedIn() {
            const signIn = createTemporaryObject(signInComponent, root)
            signIn.reply("POST", "/api/auth/email/verify-otp", 200, {
                success: true,
                token: "session-token",
                user: { id: "u-1", email: "ada@example.com", displayName: "Ada" }
            })
            signIn.arriveAtCodeStep("ada@example.com")
            signIn.store.startVerifyEmailCode("123456")
            tryCompare(signIn.store, "phase", "signedIn", 5000)
            return signIn
        }

        function makeSession(signIn) {
            const overlays = createTemporaryObject(stackComponent, root)
            const session = sessionComponent.createObject(root, {
                authentication: signIn.store,
                overlays: overlays,
                serviceUrl: signIn.serverUrl
            })
            sessions.push(session)
            return session
        }

        function test_aSignedInAccountGetsItsStoreAndWorkspace() {
            const signIn = signedIn()
            const session = makeSession(signIn)
            verify(session.store !== null)
            compare(session.store.userEmail, "ada@example.com")
            tryVerify(() => findChild(session, "notesTab") !== null, 5000, "the workspace view is shown")
            // The store talks to the service that signed the account in, with its session.
            tryVerify(() => signIn.requestCount("/api/notes") + signIn.requestCount("/api/notes/changes") > 0, 5000)
        }

        function test_withoutASignedInAccountThereIsNoWorkspace() {
            const signIn = createTemporaryObject(signInComponent, root)
            const session = makeSession(signIn)
            compare(session.store, null)
            wait(50)
            compare(findChild(session, "notesTab"), null)
            compare(signIn.requestCount("/api/notes") + signIn.requestCount("/api/notes/changes"), 0)
        }
    }
}
