import QtQuick
import QtTest
import Vesko.Design
import Vesko.SignIn

Item {
    id: window
    width: 480
    height: 300

    Component {
        id: buttonComponent
        SocialButton {
            x: 20
            y: 20
            width: 300
            text: "Continue with Google"
        }
    }
    Component {
        id: signalSpy
        SignalSpy {}
    }
    Component {
        id: markComponent
        GoogleMark {
            objectName: "mark"
            width: 18
            height: 18
        }
    }

    TestCase {
        name: "SocialButton"
        when: windowShown

        function test_surface_data() {
            return [
                { tag: "enabled at rest", enabled: true, hover: false, fill: Theme.signInSurface, opacity: 1 },
                { tag: "enabled under the pointer", enabled: true, hover: true, fill: Theme.signInSurfaceHover, opacity: 1 },
                { tag: "disabled under the pointer", enabled: false, hover: true, fill: Theme.signInSurface, opacity: 0.55 }
            ]
        }

        function test_surface(data) {
            const button = createTemporaryObject(buttonComponent, window, { enabled: data.enabled })
            const spy = createTemporaryObject(signalSpy, window, { target: button, signalName: "clicked" })
            if (data.hover)
                mouseMove(button, 150, 22)
            compare(String(findChild(button, "face").color), String(data.fill))
            compare(String(findChild(button, "face").border.color), String(Theme.signInBorder))
            compare(button.opacity, data.opacity)
            mouseClick(button)
            compare(spy.count, data.enabled ? 1 : 0)
        }

        function test_iconOrLeadingView_data() {
            return [
                { tag: "an icon", icon: "mail", leading: false },
                { tag: "a mark of its own", icon: "", leading: true }
            ]
        }

        function test_iconOrLeadingView(data) {
            const button = createTemporaryObject(buttonComponent, window, {
                iconName: data.icon, leading: data.leading ? markComponent : null,
                foreground: Theme.signInInkMuted
            })
            compare(findChild(button, "icon").visible, data.icon !== "")
            compare(findChild(button, "mark") !== null, data.leading)
            compare(String(findChild(button, "label").color), String(Theme.signInInkMuted))
            compare(button.Accessible.name, "Continue with Google")
        }
    }
}
