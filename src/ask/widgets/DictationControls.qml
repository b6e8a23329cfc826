import QtQuick
import QtQuick.Layouts
import Vesko.Ask.Widgets
import Vesko.Design
import Vesko.Dictation

// The row that stands in for the composer's buttons while dictating: cancel (takes the words out
// again), the live level, done (keeps the words) and send (keeps the words, then sends once the
// last of them are in). Send is enabled only while `canSend`.
RowLayout {
    id: root

    required property DictationController dictation
    property color accent: Theme.accent
    property real size: 30
    property bool canSend: true

    signal send()

    spacing: 10

    DictationFinisher {
        id: finisher
        onSendReady: root.send()
    }

    DictationRoundButton {
        objectName: "cancelDictation"
        size: root.size
        glyph: "luX"
        iconScale: 0.42
        iconLineWidth: 2.2
        circleInk: lit ? Theme.neutral900 : Theme.neutral600
        circleFill: lit ? Theme.neutral100 : Theme.surface
        outline: Theme.neutral200
        help: qsTr("Cancel dictation")
        onClicked: root.dictation.cancel()
    }

    DictationWaveform {
        objectName: "dictationWaveform"
        Layout.fillWidth: true
        Layout.preferredHeight: 34
        meter: root.dictation ? root.dictation.meter : null
        accent: root.accent
        paused: Theme.reduceMotion
        Accessible.ignored: true
    }

    DictationRoundButton {
        objectName: "finishDictation"
        size: root.size
        glyph: "luCheck"
        iconScale: 0.46
        iconLineWidth: 2.4
        circleInk: Theme.neutral900
        circleFill: lit ? Theme.neutral200 : Theme.neutral100
        help: qsTr("Done")
        Accessible.name: qsTr("Finish dictation")
        onClicked: finisher.finish(root.dictation)
    }

    DictationRoundButton {
        objectName: "sendDictation"
        size: root.size
        enabled: root.canSend
        opacity: root.canSend ? 1 : 0.4
        glyph: "arrowUp"
        iconScale: 0.5
        iconLineWidth: 2.4
        circleInk: Theme.white
        circleFill: Qt.alpha(root.accent, lit ? 0.88 : 1)
        help: qsTr("Send")
        onClicked: finisher.finishAndSend(root.dictation)
    }
}
