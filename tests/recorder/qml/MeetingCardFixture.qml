import QtQuick
import Vesko.Recorder

// What the card view reads of its model, set per case, and every call it makes, in order.
QtObject {
    property int cardKind: MeetingCardModel.Prompt
    property bool isCompact: false
    property bool signedIn: true
    property string promptTitle: "Joining a meeting?"
    property bool showsNeverAsk: false
    property string neverAskText: ""
    property string elapsedText: "0:07"
    property string subtitle: "Zoom · Vesko"
    property real micLevel: 0.5
    property real systemLevel: 0.25
    property bool isMicOnly: false
    property bool systemAudioLooksBlocked: false
    property bool stopEnabled: true
    property bool hasCountdown: false
    property string countdownText: ""
    property bool panelShown: true

    property var calls: []

    function record(call) { calls = calls.concat([call]) }
    function pointerEntered() { record("pointerEntered") }
    function pointerLeft() { record("pointerLeft") }
    function pillClicked() { record("pillClicked") }
    function primaryAction() { record("primaryAction") }
    function perform(action) { record("perform " + action) }
    function openAudioCaptureSettings() { record("openAudioCaptureSettings") }
}
