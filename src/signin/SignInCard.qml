import QtQuick
import QtQuick.Layouts
import Vesko.Design
import Vesko.SignIn

// The first step of signing in: Google, or an address to send a code to. Every control holds
// back while the store has a request in flight. The e-mail field takes the keyboard when the card
// opens, so that typing goes straight into it.
SignInCardFrame {
    id: root

    required property AuthenticationStore authentication

    property alias email: emailInput.text
    readonly property bool emailIsFocused: emailInput.activeFocus

    readonly property bool idle: root.authentication.operation === ""
    readonly property bool sending: root.authentication.operation === "sendEmail"
    readonly property bool emailBlank: emailInput.text.trim() === ""

    function sendEmail() {
        // The address goes as typed: the store trims, lower-cases and judges it.
        root.authentication.startSendEmailCode(emailInput.text)
    }

    function signInWithGoogle() {
        root.authentication.startSignInWithGoogle(SignInSupport.presentingWindow())
    }

    implicitHeight: content.implicitHeight + 32 + 28

    QtObject {
        id: priv

        property bool waitedForBrowser: false
    }

    Component.onCompleted: emailInput.forceActiveFocus()

    ColumnLayout {
        id: content

        x: 32
        y: 32
        width: root.width - 64
        spacing: 0

        RowLayout {
            Layout.fillWidth: true
            Layout.bottomMargin: 24

            VeskoText {
                objectName: "title"
                text: qsTr("Sign In")
                textStyle: VeskoText.SignInCardTitle
                Accessible.role: Accessible.Heading
            }

            Item { Layout.fillWidth: true }

            VeskoText {
                text: qsTr("Stay signed in")
                textStyle: VeskoText.SignInHint
                opacity: staySignedIn.disabled ? 0.5 : 1
                Accessible.ignored: true
            }

            VeskoSwitch {
                id: staySignedIn
                objectName: "staySignedIn"
                isOn: root.authentication.staySignedIn
                disabled: !root.idle
                tint: Theme.signInAccent
                Accessible.name: qsTr("Stay signed in")
                onSwitched: on => root.authentication.staySignedIn = on
            }
        }

        InlineMessage {
            objectName: "message"
            Layout.fillWidth: true
            Layout.bottomMargin: 16
            visible: root.authentication.message !== ""
            text: root.authentication.message
            style: "error"
            dismissible: true
            onDismiss: root.authentication.message = ""
        }

        SocialButton {
            objectName: "googleButton"
            Layout.fillWidth: true
            text: qsTr("Continue with Google")
            foreground: Theme.signInInk
            enabled: root.idle && root.authentication.googleConfigured
            Accessible.description: root.authentication.googleConfigured
                                    ? qsTr("Signs in using your Google Account")
                                    : qsTr("Google sign-in is not configured for this build")
            leading: Component {
                GoogleMark {
                    width: 18
                    height: 18
                }
            }
            onClicked: root.signInWithGoogle()
        }

        // While the browser has the sign-in, this is the way back: the browser never says when
        // its page was closed, so the user is the one who knows the wait is over.
        RowLayout {
            objectName: "browserWait"
            Layout.fillWidth: true
            Layout.topMargin: 12
            visible: root.authentication.awaitingBrowser
            spacing: 8

            VeskoText {
                Layout.fillWidth: true
                text: qsTr("Finish signing in with Google in your browser.")
                textStyle: VeskoText.SignInHint
                wrapMode: Text.WordWrap
            }

            VeskoButton {
                id: cancelGoogle
                objectName: "cancelGoogleButton"
                variant: VeskoButton.Quiet
                text: qsTr("Cancel")
                textStyle: VeskoText.SignInBody
                underline: true
                padding: 0
                leftPadding: 0
                topPadding: 0
                hoverFill: "transparent"
                ink: Theme.signInInk
                hoverInk: Theme.signInInk
                focusRingColor: Theme.signInAccent
                Accessible.description: qsTr("Stops waiting for the browser")
                onClicked: root.authentication.cancelGoogleSignIn()
            }
        }

        Connections {
            target: root.authentication

            // The keyboard follows the wait: onto Cancel while the card's other controls are
            // held back, and into the e-mail field once they are free again (after a cancel or a
            // failure; a sign-in that succeeds leaves the card).
            function onAwaitingBrowserChanged() {
                if (root.authentication.awaitingBrowser) {
                    priv.waitedForBrowser = true
                    Qt.callLater(() => cancelGoogle.forceActiveFocus())
                }
            }

            function onOperationChanged() {
                if (!root.idle || !priv.waitedForBrowser)
                    return
                priv.waitedForBrowser = false
                if (root.authentication.phase !== "signedIn")
                    Qt.callLater(() => emailInput.forceActiveFocus())
            }
        }

        // Escape gives up the wait wherever the focus went; the card's own controls are all
        // disabled by then.
        Shortcut {
            sequences: [StandardKey.Cancel]
            enabled: root.authentication.awaitingBrowser
            onActivated: root.authentication.cancelGoogleSignIn()
        }

        DividerLabel {
            Layout.fillWidth: true
            Layout.topMargin: 18
            Layout.bottomMargin: 18
            text: qsTr("OR")
        }

        ColumnLayout {
            Layout.fillWidth: true
            spacing: 8

            VeskoText {
                text: qsTr("Email address")
                textStyle: VeskoText.SignInLabel
                Accessible.ignored: true
            }

            Item {
                id: field

                Layout.fillWidth: true
                implicitHeight: 44
                enabled: root.idle

                Rectangle {
                    anchors.fill: parent
                    color: Theme.signInSurface
                }

                TextInput {
                    id: emailInput
                    objectName: "emailField"

                    anchors.fill: parent
                    anchors.leftMargin: 12
                    anchors.rightMargin: 12
                    verticalAlignment: TextInput.AlignVCenter
                    clip: true
                    font: placeholder.font
                    color: Theme.signInInk
                    selectByMouse: true
                    activeFocusOnTab: true
                    inputMethodHints: Qt.ImhEmailCharactersOnly | Qt.ImhNoPredictiveText | Qt.ImhNoAutoUppercase
                    Accessible.role: Accessible.EditableText
                    Accessible.name: qsTr("Email address")
                    onAccepted: {
                        if (root.idle)
                            root.sendEmail()
                    }

                    VeskoText {
                        id: placeholder
                        anchors.fill: parent
                        verticalAlignment: Text.AlignVCenter
                        visible: emailInput.text === ""
                        text: qsTr("alex@company.com")
                        textStyle: VeskoText.SignInField
                        color: Theme.signInInkFaint
                        Accessible.ignored: true
                    }
                }

                // The focused outline straddles the field's edge, a point out and a point in; the
                // resting hairline lies just inside it, where a one-point line stays sharp.
                Rectangle {
                    objectName: "emailBorder"
                    anchors.fill: parent
                    anchors.margins: emailInput.activeFocus ? -1 : 0
                    radius: emailInput.activeFocus ? 7 : 6
                    color: "transparent"
                    border.width: emailInput.activeFocus ? 2 : 1
                    border.color: emailInput.activeFocus ? Theme.signInAccent : Theme.signInBorder
                }
            }

            Item {
                Layout.fillWidth: true
                Layout.topMargin: 8
                implicitHeight: 44

                SocialButton {
                    objectName: "emailOutlinedButton"
                    anchors.fill: parent
                    visible: root.emailBlank && !root.sending
                    text: qsTr("Continue with Email")
                    foreground: Theme.signInInkMuted
                    enabled: root.idle
                    iconName: "mail"
                    onClicked: root.sendEmail()
                }

                PrimaryActionButton {
                    objectName: "emailPrimaryButton"
                    anchors.fill: parent
                    visible: !(root.emailBlank && !root.sending)
                    text: root.sending ? qsTr("Sending code…") : qsTr("Continue with Email")
                    loading: root.sending
                    enabled: root.idle
                    onClicked: root.sendEmail()
                }
            }
        }
    }
}
