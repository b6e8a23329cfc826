import QtQuick
import Vesko.Design
import Vesko.Update

// A link of the About page's footer: its title, underlined under the pointer, and an outward
// arrow. A click opens `url` in the default browser when it is an https address.
HoverButton {
    id: root

    required property string title
    required property string url

    signal opened(string url)

    Accessible.role: Accessible.Link
    Accessible.name: root.title
    onClicked: {
        if (links.openLink(root.url))
            root.opened(root.url)
    }

    AboutFooterModel {
        id: links
    }

    Row {
        spacing: 3

        VeskoText {
            anchors.verticalCenter: parent.verticalCenter
            text: root.title
            font: {
                const face = Theme.appFont("Satoshi-Medium", 12.5)
                face.underline = root.lit
                return face
            }
            color: root.lit ? Theme.neutral900 : Theme.neutral500
            Accessible.ignored: true

            Behavior on color {
                ColorAnimation {
                    duration: Theme.quickEaseDuration
                    easing.type: Easing.Bezier
                    easing.bezierCurve: Theme.quickEaseCurve
                }
            }
        }
        VeskoIcon {
            anchors.verticalCenter: parent.verticalCenter
            name: "externalLink"
            size: 10.5
            lineWidth: 1.75
            roundCaps: true
            opacity: root.lit ? 1 : 0.6
            color: root.lit ? Theme.neutral900 : Theme.neutral500

            Behavior on opacity {
                NumberAnimation {
                    duration: Theme.quickEaseDuration
                    easing.type: Easing.Bezier
                    easing.bezierCurve: Theme.quickEaseCurve
                }
            }
            Behavior on color {
                ColorAnimation {
                    duration: Theme.quickEaseDuration
                    easing.type: Easing.Bezier
                    easing.bezierCurve: Theme.quickEaseCurve
                }
            }
        }
    }
}
