import QtQuick
import QtQuick.Layouts
import Vesko.Design
import Vesko.SignIn

// What the main window shows while nobody is signed in: the sign-in card, or the code step
// once a code was sent. Everything it shows comes from the authentication store.
Rectangle {
    id: root

    required property AuthenticationStore authentication
    // The window behind already clears to the paper colour: the view then draws no full-window
    // layer of its own.
    property bool paperFromWindow: false

    readonly property bool emailStep: root.authentication.phase === "emailCode"

    color: root.paperFromWindow ? "transparent" : Theme.signInPaper

    PaperGrain {
        anchors.fill: parent
    }

    Flickable {
        id: scroller
        objectName: "scroller"

        anchors.fill: parent
        contentWidth: width
        contentHeight: frame.height
        boundsBehavior: Flickable.StopAtBounds

        // At least 580 high, with the stack centred in it and 24 points free at either side.
        Item {
            id: frame

            x: 24
            width: scroller.width - 48
            height: Math.max(580, stack.implicitHeight + 88)

            ColumnLayout {
                id: stack
                objectName: "stack"

                width: parent.width
                anchors.verticalCenter: parent.verticalCenter
                spacing: 0

                BrandHeader {
                    Layout.alignment: Qt.AlignHCenter
                    Layout.bottomMargin: root.emailStep ? 20 : 24
                }

                Loader {
                    id: content
                    objectName: "content"

                    Layout.alignment: Qt.AlignHCenter
                    Layout.fillWidth: true
                    Layout.maximumWidth: 440
                    Layout.preferredHeight: item ? item.implicitHeight : 0
                    sourceComponent: root.emailStep ? verificationStep : cardStep
                }

                LegalFooter {
                    objectName: "legalFooter"
                    Layout.fillWidth: true
                    Layout.topMargin: 22
                    visible: !root.emailStep
                }
            }
        }
    }

    Component {
        id: cardStep

        SignInCard {
            authentication: root.authentication
        }
    }

    Component {
        id: verificationStep

        EmailVerificationView {
            authentication: root.authentication
            email: root.authentication.phaseEmail
        }
    }
}
