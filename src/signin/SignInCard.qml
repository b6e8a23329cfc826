import QtQuick
import QtQuick.Layouts
import Vesko.Design
import Vesko.SignIn

// The first step of signing in: Google, or an address to send a code to. Every control holds
// back while the store has a request in flight.
SignInCardFrame {
    id: root

    required property AuthenticationStore authentication

    property alias email: emailInput.text
    property alias emailIsFocused: emailInput.focus

    readonly property bool idle: root.authentication.operation === ""
    readonly property bool sending: root.authentication.operation === "sendEmail"

    function sendEmail() {
        // The address goes as typed: the store trims, lower-cases and judges it.
        root.authentication.startSendEmailCode(emailInput.text)
    }

    function signInWithGoogle() {
        root.authentication.startSignInWithGoogle(SignInSupport.presentingWindow())
    }

    implicitHeight: content.implicitHeight + 32 + 28

    ColumnLayout {
        id: content

        x: 32
        y: 32
        width: root.width - 64
        spacing: 0

        RowLayout {
            Layout.fillWidth: true
            Layout.bottomMargin: 24

            Text {
                objectName: "title"
                text: qsTr("Sign In")
                color: Theme.signInInk
                font: {
                    const face = Theme.appFont("Satoshi-Bold", 21)
                    face.letterSpacing = -0.45
                    return face
                }
                Accessible.role: Accessible.Heading
            }

            Item { Layout.fillWidth: true }

            Text {
                text: qsTr("Stay signed in")
                font: Theme.appFont("Satoshi-Regular", 14)
                color: Theme.signInInkMuted
                opacity: staySignedIn.disabled ? 0.5 : 1
            }

            VeskoSwitch {
                id: staySignedIn
                objectName: "staySignedIn"
                isOn: root.authentication.staySignedIn
                disabled: !root.idle
                Accessible.name: qsTr("Stay signed in")
                onToggled: on => root.authentication.staySignedIn = on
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
            id: googleButton
            objectName: "googleButton"
            Layout.fillWidth: true
            title: qsTr("Continue with Google")
            foreground: Theme.signInInk
            isEnabled: root.idle && root.authentication.googleConfigured
            accessibilityHint: root.authentication.googleConfigured
                               ? qsTr("Signs in using your Google Account")
                               : qsTr("Google sign-in is not configured for this build")
            icon: Component {
                GoogleMark {
                    width: 18
                    height: 18
                }
            }
            onAction: root.signInWithGoogle()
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

            Text {
                text: qsTr("Email address")
                font: Theme.appFont("Satoshi-Bold", 14)
                color: Theme.signInInk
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
                    font: Theme.appFont("Satoshi-Regular", 14)
                    color: Theme.signInInk
                    selectByMouse: true
                    inputMethodHints: Qt.ImhEmailCharactersOnly | Qt.ImhNoPredictiveText | Qt.ImhNoAutoUppercase
                    Accessible.role: Accessible.EditableText
                    Accessible.name: qsTr("Email address")
                    onAccepted: {
                        if (root.idle)
                            root.sendEmail()
                    }

                    Text {
                        anchors.fill: parent
                        verticalAlignment: Text.AlignVCenter
                        visible: emailInput.text === ""
                        text: qsTr("alex@company.com")
                        font: emailInput.font
                        color: Theme.signInInkFaint
                        Accessible.ignored: true
                    }
                }

                Rectangle {
                    objectName: "emailBorder"
                    anchors.fill: parent
                    radius: 6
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
                    visible: emailInput.text.trim() === "" && !root.sending
                    title: qsTr("Continue with Email")
                    foreground: Theme.signInInkMuted
                    isEnabled: root.idle
                    icon: Component {
                        VeskoIcon {
                            name: "mail"
                            size: 16
                            color: Theme.signInInkMuted
                        }
                    }
                    onAction: root.sendEmail()
                }

                PrimaryActionButton {
                    objectName: "emailPrimaryButton"
                    anchors.fill: parent
                    visible: !(emailInput.text.trim() === "" && !root.sending)
                    title: root.sending ? qsTr("Sending code…") : qsTr("Continue with Email")
                    isLoading: root.sending
                    isEnabled: root.idle
                    onAction: root.sendEmail()
                }
            }
        }
    }
}
