import QtQuick
import QtQuick.Controls
import Vesko.Design
import Vesko.Store
import Vesko.Transcript

// What the note detail shows on the "Transcript" tab: a header that stays (the note's tab bar,
// its title and the player bar) over the scrolling turns. While the recording plays, the turn
// being spoken is highlighted and glides to the middle of the list; scrolling by hand holds that
// off for 5 s. A click on a turn plays from there; a click on a speaker opens the speaker editor.
// The space bar plays and pauses, except while typing.
//
// Made for one note (the detail column keys it by the note's id) with the note's player from the
// store's registry. The note's tab bar and title field belong to the notes reader, which hands
// them in.
Item {
    id: root

    required property WorkspaceStore store
    required property string noteId
    required property NoteAudioPlayer player
    // The note's tab bar, laid full width over the header; its menus open over the title.
    required property Component tabsBar
    // The note's editable title, at most two lines, laid at the header's content width.
    required property Component titleField

    readonly property alias transcript: transcriptModel

    TranscriptModel {
        id: transcriptModel
        store: root.store
        noteId: root.noteId
        player: root.player
        onScrollToTurn: index => priv.glideTo(index)
    }

    QtObject {
        id: priv

        readonly property real contentWidth: Math.min(820, root.width) - 96

        property int glideIndex: -1

        // Where the list must stand for the card's middle to be at the list's middle, as far as
        // the ends of the list allow; the current place when the card is not built.
        function centredContentY(index) {
            const card = list.itemAtIndex(index);
            if (!card)
                return list.contentY;
            const lowest = list.originY - list.topMargin;
            const highest = Math.max(lowest, list.originY + list.contentHeight + list.bottomMargin - list.height);
            const to = list.contentY + card.mapToItem(list, 0, card.height / 2).y - list.height / 2;
            return Math.min(Math.max(to, lowest), highest);
        }

        function glideTo(index) {
            glide.stop();
            priv.glideIndex = index;
            const from = list.contentY;
            // Builds the card and the cards around it, then measures.
            list.positionViewAtIndex(index, ListView.Center);
            const to = priv.centredContentY(index);
            list.contentY = to;
            if (Theme.motion(300) === 0 || from === to) {
                Qt.callLater(priv.settle);
                return;
            }
            list.contentY = from;
            glide.from = from;
            glide.to = to;
            glide.start();
        }

        // Cards built on the way may have moved the target a little: land on it exactly.
        function settle() {
            if (priv.glideIndex < 0 || glide.running)
                return;
            list.contentY = priv.centredContentY(priv.glideIndex);
            priv.glideIndex = -1;
        }
    }

    KeyMonitor {
        handler: event => transcriptModel.handleKey(event.key, event.modifiers, event.isAutoRepeat,
                                                    root.Window.activeFocusItem)
    }

    Component {
        id: editorComponent

        SpeakerEditCard {
            objectName: "speakerEditCard"
            currentSpeakerName: transcriptModel.editorSpeakerName
            colorToken: transcriptModel.editorColorToken
            checkboxLabel: transcriptModel.editorCheckboxLabel
            otherSpeakers: transcriptModel.otherSpeakers
            label: transcriptModel.tempLabel
            applyToAll: transcriptModel.applyToAll
            onLabelEdited: text => transcriptModel.tempLabel = text
            onApplyToAllToggled: transcriptModel.applyToAll = !transcriptModel.applyToAll
            onCommit: (text, flag) => transcriptModel.commitSpeakerEdit(text, flag)
            onCancel: transcriptModel.cancelSpeakerEdit()
        }
    }

    ListView {
        id: list
        objectName: "transcriptList"

        anchors.top: header.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        visible: !transcriptModel.isEmpty
        clip: true
        model: transcriptModel
        spacing: 18
        topMargin: 18
        bottomMargin: 120
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.vertical: ScrollBar {}
        Accessible.role: Accessible.List
        Accessible.name: qsTr("Transcript")

        // 0 at rest at the top, negative as the turns scroll up.
        onContentYChanged: transcriptModel.contentMoved(-(list.contentY - list.originY + list.topMargin))

        delegate: TranscriptTurnCard {
            objectName: "turn_" + turnIndex
            x: (list.width - width) / 2
            width: priv.contentWidth
            editor: editorComponent
            onSeek: transcriptModel.seekToTurn(turnIndex)
            onEditSpeaker: transcriptModel.editSpeaker(turnIndex)
        }

        NumberAnimation {
            id: glide
            target: list
            property: "contentY"
            duration: Theme.motion(300)
            easing.type: Easing.Bezier
            easing.bezierCurve: [0.25, 0.1, 0.25, 1.0, 1, 1]
            onFinished: priv.settle()
        }
    }

    Text {
        objectName: "emptyTranscript"
        visible: transcriptModel.isEmpty
        anchors.top: header.bottom
        anchors.topMargin: 18
        x: (root.width - width) / 2
        width: priv.contentWidth
        text: qsTr("No transcript segments recorded for this session.")
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
        font: Theme.appFont("Satoshi-Regular", 16)
        lineHeightMode: Text.FixedHeight
        lineHeight: emptyMetrics.height + 6.4
        color: Theme.ink

        FontMetrics {
            id: emptyMetrics
            font: Theme.appFont("Satoshi-Regular", 16)
        }
    }

    Rectangle {
        id: header
        objectName: "transcriptHeader"

        width: root.width
        height: headerColumn.height
        z: 1
        color: Theme.paper

        // The header's blurred shadow over the turns once they scroll under it. Only what falls
        // below the header is shown: none of it spills sideways or over the bar above.
        Item {
            objectName: "headerShadow"
            anchors.top: parent.bottom
            width: parent.width
            height: 12
            clip: true
            visible: transcriptModel.isScrolled

            ShadowStack {
                objectName: "headerShadowStack"
                y: -header.height
                width: header.width
                height: header.height
                layers: [{ color: Theme.shadowTint(0x000000, 0.06), radius: 8, x: 0, y: 4 }]

                Rectangle {
                    width: header.width
                    height: header.height
                    color: Theme.paper
                }
            }
        }

        Rectangle {
            objectName: "headerRule"
            anchors.bottom: parent.bottom
            width: parent.width
            height: 1
            visible: transcriptModel.isScrolled
            color: Theme.border
        }

        Column {
            id: headerColumn
            width: parent.width

            // Its menus open over the title and the player bar.
            Loader {
                width: parent.width
                z: 10
                sourceComponent: root.tabsBar
            }

            Item {
                width: parent.width
                height: block.height + 20

                Column {
                    id: block
                    x: (parent.width - width) / 2
                    y: 20
                    width: priv.contentWidth

                    Item {
                        width: block.width
                        height: titleField.height + 28

                        Loader {
                            id: titleField
                            width: parent.width
                            sourceComponent: root.titleField
                        }
                    }

                    Item {
                        width: block.width
                        height: playerBar.implicitHeight + 10 + 16
                        z: 20

                        AudioWavePlayer {
                            id: playerBar
                            objectName: "audioWavePlayer"
                            y: 10
                            width: implicitWidth
                            height: implicitHeight
                            player: root.player
                            waveform: transcriptModel.waveform
                        }
                    }
                }
            }
        }
    }

    Component.onCompleted: transcriptModel.appear()
    Component.onDestruction: transcriptModel.disappear()
    onVisibleChanged: {
        if (root.visible)
            transcriptModel.appear();
        else
            transcriptModel.disappear();
    }
}
