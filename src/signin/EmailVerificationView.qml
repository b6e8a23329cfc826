import QtQuick
import QtQuick.Layouts
import Vesko.Design
import Vesko.SignIn

// The second step of signing in by e-mail: the six-digit code, checked as soon as the sixth
// digit is there, a resend link with its countdown, and the way back to the sign-in card. The
// code field takes the keyboard when the step opens and again after a failed check.
ColumnLayout {
    id: root

    required property AuthenticationStore authentication
    // The address the code was sent to.
    required property string email

    readonly property EmailVerificationModel model: verification

    spacing: 0

    EmailVerificationModel {
        id: verification
        authentication: root.authentication
        onVerificationFailed: codeField.isFocused = true
    }

    Component.onCompleted: codeField.isFocused = true

    VeskoText {
        objectName: "title"
        Layout.alignment: Qt.AlignHCenter
        Layout.fillWidth: true
        Layout.bottomMargin: 28
        text: qsTr("Verify your email")
        textStyle: VeskoText.SignInTitle
        horizontalAlignment: Text.AlignHCenter
        wrapMode: Text.Wrap
        Accessible.role: Accessible.Heading
    }

    SignInCardFrame {
        id: card
        objectName: "card"

        Layout.fillWidth: true
        Layout.preferredHeight: cardContent.implicitHeight + 64

        ColumnLayout {
            id: cardContent

            x: 32
            y: 32
            width: card.width - 64
            spacing: 0

            InlineMessage {
                objectName: "message"
                Layout.fillWidth: true
                Layout.bottomMargin: 20
                visible: root.authentication.message !== ""
                text: root.authentication.message
                style: "error"
                dismissible: true
                onDismiss: verification.dismissMessage()
            }

            VeskoText {
                Layout.fillWidth: true
                text: qsTr("Enter the code sent to")
                textStyle: VeskoText.SignInBody
                color: Theme.signInInkMuted
            }

            Item {
                Layout.fillWidth: true
                Layout.topMargin: 8
                implicitHeight: emailText.implicitHeight

                VeskoText {
                    id: emailText
                    objectName: "email"
                    width: parent.width
                    text: root.email
                    textStyle: VeskoText.SignInEmphasis
                    elide: Text.ElideMiddle
                    maximumLineCount: 1
                }

                // Selecting and copying always takes the whole address, however it is shortened.
                TextInput {
                    objectName: "emailSelection"
                    anchors.fill: parent
                    text: root.email
                    readOnly: true
                    selectByMouse: true
                    opacity: 0.02
                    font: emailText.font
                    Accessible.ignored: true
                }
            }

            OneTimeCodeField {
                id: codeField
                objectName: "codeField"
                Layout.fillWidth: true
                Layout.topMargin: 28
                length: 6
                isEnabled: !verification.busy
                // The field writes what is typed; the model cleans it, and the clean code comes
                // back.
                onCodeChanged: verification.code = codeField.code
            }
            Binding {
                target: codeField
                property: "code"
                value: verification.code
            }

            Item {
                objectName: "resendRow"
                Layout.fillWidth: true
                Layout.topMargin: 24
                implicitHeight: 22

                Row {
                    anchors.centerIn: parent
                    spacing: 5
                    visible: verification.verifying

                    RingSpinner {
                        objectName: "verifyingSpinner"
                        size: 14
                        arc: Theme.signInInkMuted
                        track: Theme.signInBorder
                        anchors.verticalCenter: parent.verticalCenter
                        Accessible.ignored: true
                    }

                    VeskoText {
                        objectName: "verifyingLabel"
                        text: qsTr("Verifying…")
                        textStyle: VeskoText.SignInBody
                        color: Theme.signInInkMuted
                    }
                }

                Row {
                    anchors.centerIn: parent
                    spacing: 5
                    visible: !verification.verifying

                    VeskoText {
                        anchors.verticalCenter: parent.verticalCenter
                        text: qsTr("Didn't receive a code?")
                        textStyle: VeskoText.SignInBody
                    }

                    VeskoButton {
                        objectName: "resendButton"
                        anchors.verticalCenter: parent.verticalCenter
                        variant: VeskoButton.Quiet
                        text: verification.resendCaption
                        textStyle: VeskoText.SignInBody
                        underline: verification.resendAvailable
                        padding: 0
                        leftPadding: 0
                        topPadding: 0
                        hoverFill: "transparent"
                        ink: verification.resendAvailable ? Theme.signInInk : Theme.signInInkFaint
                        hoverInk: verification.resendAvailable ? Theme.signInInk : Theme.signInInkFaint
                        focusRingColor: Theme.signInAccent
                        enabled: verification.resendAvailable
                        Accessible.name: verification.resendAccessibleName
                        onClicked: verification.resend()
                    }
                }
            }
        }
    }

    VeskoButton {
        objectName: "backButton"

        Layout.alignment: Qt.AlignHCenter
        Layout.topMargin: 32
        variant: VeskoButton.Quiet
        text: qsTr("Back to sign-in")
        textStyle: VeskoText.SignInBody
        // A chevron as tall as a 12-point semibold glyph's, about 8 points, a point and a half thick.
        iconName: "chevronLeft"
        iconSize: 16
        iconLineWidth: 2.25
        roundCaps: true
        spacing: 10
        padding: 0
        leftPadding: 0
        topPadding: 0
        hoverFill: "transparent"
        ink: Theme.signInInkMuted
        hoverInk: Theme.signInInkMuted
        focusRingColor: Theme.signInAccent
        enabled: !verification.busy
        onClicked: verification.back()
    }
}
