import QtQuick
import QtQuick.Layouts
import Vesko.Design
import Vesko.SignIn

// The second step of signing in by e-mail: the six-digit code, checked as soon as the sixth
// digit is there, a resend link with its countdown, and the way back to the sign-in card.
ColumnLayout {
    id: root

    required property AuthenticationStore authentication
    // The address the code was sent to.
    required property string email

    property alias code: codeField.code
    property alias codeIsFocused: codeField.isFocused

    readonly property bool busy: root.authentication.operation !== ""
    readonly property int remaining: root.authentication.resendCooldownSeconds
    readonly property bool resendAvailable: root.remaining === 0 && root.authentication.operation === ""

    spacing: 0

    Component.onCompleted: root.codeIsFocused = true

    onCodeChanged: priv.codeEdited()

    Connections {
        target: root.authentication

        function onOperationChanged() {
            const previous = priv.lastOperation
            priv.lastOperation = root.authentication.operation
            // A verification that ended without changing the phase failed: start over at box 0.
            if (previous === "verifyEmail" && root.authentication.operation === ""
                    && root.authentication.message !== "") {
                root.code = ""
                root.codeIsFocused = true
            }
        }
    }

    QtObject {
        id: priv

        property string lastOperation: root.authentication.operation

        function codeEdited() {
            const cleaned = SignInSupport.cleanCode(root.code, 6)
            if (cleaned !== root.code) {
                root.code = cleaned
                return
            }
            if (cleaned.length === 6 && root.authentication.operation === "")
                root.authentication.startVerifyEmailCode(cleaned)
        }
    }

    Text {
        objectName: "title"
        Layout.alignment: Qt.AlignHCenter
        Layout.fillWidth: true
        Layout.bottomMargin: 28
        text: qsTr("Verify your email")
        horizontalAlignment: Text.AlignHCenter
        wrapMode: Text.Wrap
        color: Theme.signInInk
        font: {
            const face = Theme.appFont("Satoshi-Bold", 30)
            face.letterSpacing = -0.6
            return face
        }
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
                onDismiss: root.authentication.message = ""
            }

            Text {
                Layout.fillWidth: true
                text: qsTr("Enter the code sent to")
                font: Theme.appFont("Satoshi-Regular", 15)
                color: Theme.signInInkMuted
            }

            Item {
                Layout.fillWidth: true
                Layout.topMargin: 8
                implicitHeight: emailText.implicitHeight

                Text {
                    id: emailText
                    objectName: "email"
                    width: parent.width
                    text: root.email
                    elide: Text.ElideMiddle
                    maximumLineCount: 1
                    font: Theme.appFont("Satoshi-Bold", 15)
                    color: Theme.signInInk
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
                isEnabled: root.authentication.operation === ""
            }

            Item {
                objectName: "resendRow"
                Layout.fillWidth: true
                Layout.topMargin: 24
                implicitHeight: 22

                Row {
                    anchors.centerIn: parent
                    spacing: 5
                    visible: root.authentication.operation === "verifyEmail"

                    RingSpinner {
                        objectName: "verifyingSpinner"
                        size: 14
                        arc: Theme.signInInkMuted
                        track: Theme.signInBorder
                        anchors.verticalCenter: parent.verticalCenter
                        Accessible.ignored: true
                    }

                    Text {
                        objectName: "verifyingLabel"
                        text: qsTr("Verifying…")
                        font: Theme.appFont("Satoshi-Regular", 15)
                        color: Theme.signInInkMuted
                    }
                }

                Row {
                    anchors.centerIn: parent
                    spacing: 5
                    visible: root.authentication.operation !== "verifyEmail"

                    Text {
                        anchors.verticalCenter: parent.verticalCenter
                        text: qsTr("Didn't receive a code?")
                        font: Theme.appFont("Satoshi-Regular", 15)
                        color: Theme.signInInk
                    }

                    HoverButton {
                        id: resendButton
                        objectName: "resendButton"

                        readonly property string caption: root.authentication.operation === "resendEmail"
                                                        ? qsTr("Sending…")
                                                        : root.remaining === 0 ? qsTr("Resend")
                                                                               : qsTr("Resend (%1)").arg(root.remaining)

                        anchors.verticalCenter: parent.verticalCenter
                        width: resendLabel.implicitWidth
                        height: resendLabel.implicitHeight
                        enabled: root.resendAvailable
                        action: () => root.authentication.startResendEmailCode()
                        Accessible.name: root.remaining === 0 ? qsTr("Resend code")
                                                              : qsTr("Resend code, available in %1 seconds").arg(root.remaining)

                        Text {
                            id: resendLabel
                            objectName: "resendLabel"
                            text: resendButton.caption
                            font: {
                                const face = Theme.appFont("Satoshi-Regular", 15)
                                face.underline = root.resendAvailable
                                return face
                            }
                            color: root.resendAvailable ? Theme.signInInk : Theme.signInInkFaint
                        }
                    }
                }
            }
        }
    }

    HoverButton {
        id: backButton
        objectName: "backButton"

        Layout.alignment: Qt.AlignHCenter
        Layout.topMargin: 32
        width: backRow.implicitWidth
        height: backRow.implicitHeight
        Layout.preferredWidth: backRow.implicitWidth
        Layout.preferredHeight: backRow.implicitHeight
        enabled: !root.busy
        action: () => root.authentication.backToSignIn()
        Accessible.name: qsTr("Back to sign-in")

        Row {
            id: backRow
            spacing: 10

            VeskoIcon {
                anchors.verticalCenter: parent.verticalCenter
                name: "chevronLeft"
                size: 12
                lineWidth: 2
                color: Theme.signInInkMuted
            }

            Text {
                anchors.verticalCenter: parent.verticalCenter
                text: qsTr("Back to sign-in")
                font: Theme.appFont("Satoshi-Regular", 15)
                color: Theme.signInInkMuted
            }
        }
    }
}
