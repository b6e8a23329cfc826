import QtQuick
import Vesko.Ask
import Vesko.Ask.Widgets
import Vesko.Design
import Vesko.Store

// One answer in the Ask chat: the thinking avatar until text arrives, then the logo with the
// status line; the answer in the chat's Markdown with the cursor while it streams; and once it
// settles, copy, share, thumbs up and down, and a "More actions" menu. Every mark comes from the
// tab model and every click is one call on it.
Column {
    id: root

    required property WorkspaceStore store
    required property AskVeskoTabModel model
    required property int index
    required property string text
    required property string phase
    required property string statusLabel
    required property bool copied
    required property bool shared
    required property bool liked
    required property bool disliked
    required property bool menuOpen

    readonly property bool thinking: root.phase === "thinking"
    readonly property bool settled: root.phase === "settled"

    topPadding: 4
    spacing: 0

    Item {
        objectName: "turnHeader"
        width: root.width
        height: (root.thinking ? avatar.implicitHeight : 22) + 8

        AssistantAvatarHeader {
            id: avatar
            objectName: "avatarHeader"
            visible: root.thinking
            phase: "thinking"
            font: Theme.variableFont("Inter-Regular", 13, 550, 14)
            tracking: -0.13
        }
        Row {
            objectName: "statusHeader"
            visible: !root.thinking
            height: 22
            spacing: 7
            Accessible.role: Accessible.StaticText
            Accessible.name: statusText.text

            ShadowStack {
                objectName: "logoBadge"
                anchors.verticalCenter: parent.verticalCenter
                width: 19
                height: 19
                layers: [{ color: Theme.shadowTint(0x000000, 0.1), radius: 1, x: 0, y: 1 }]

                Rectangle {
                    width: 19
                    height: 19
                    radius: 9.5
                    color: Theme.token("askThinkingAvatar")
                    clip: true

                    VeskoLogo {
                        anchors.centerIn: parent
                        size: 14
                        cornerRadius: 0
                        variant: VeskoLogo.Dark
                    }
                }
            }
            Text {
                id: statusText
                objectName: "statusText"
                anchors.verticalCenter: parent.verticalCenter
                text: root.statusLabel
                textFormat: Text.PlainText
                font: {
                    const face = Theme.variableFont("Inter-Regular", 13, 450, 14)
                    face.letterSpacing = -0.13
                    return face
                }
                color: Theme.neutral500
                Accessible.ignored: true
            }
        }
    }

    ChatMarkdownView {
        objectName: "answer"
        width: root.width
        visible: root.text !== ""
        text: root.text
        variant: "tab"
        showsCursor: root.phase === "streaming"
    }

    Item {
        width: 1
        height: 16
        visible: actionRow.visible
    }

    Item {
        id: actionRow
        objectName: "actionRow"
        visible: root.text !== "" && root.settled
        width: root.width
        height: 28

        Row {
            spacing: 3

            ChatActionButton {
                objectName: "copyButton"
                glyph: root.copied ? "luCheck" : "luCopy"
                lineWidth: root.copied ? 2.2 : 1.8
                radius: 6
                isActive: root.copied
                activeStyle: "success"
                duration: 140
                curve: Theme.quickEaseCurve
                help: root.copied ? qsTr("Copied!") : qsTr("Copy response")
                accessibleLabel: qsTr("Copy response")
                onClicked: root.model.copyResponse(root.index)
            }
            ChatActionButton {
                objectName: "shareButton"
                glyph: "upload"
                radius: 6
                isActive: root.shared
                activeStyle: "accent"
                duration: 140
                curve: Theme.quickEaseCurve
                help: root.shared ? qsTr("Link copied!") : qsTr("Share / Export")
                accessibleLabel: qsTr("Share response")
                onClicked: root.model.shareResponse(root.index, AskScreens.shareBase(root.store))
            }
            ChatActionButton {
                objectName: "likeButton"
                glyph: "thumbsUp"
                filled: root.liked
                radius: 6
                isActive: root.liked
                activeStyle: "neutral"
                duration: 140
                curve: Theme.quickEaseCurve
                help: root.liked ? qsTr("Liked") : qsTr("Good response")
                accessibleLabel: qsTr("Thumbs up")
                onClicked: root.model.toggleLike(root.index)
            }
            ChatActionButton {
                objectName: "dislikeButton"
                glyph: "thumbsDown"
                filled: root.disliked
                radius: 6
                isActive: root.disliked
                activeStyle: "neutral"
                duration: 140
                curve: Theme.quickEaseCurve
                help: root.disliked ? qsTr("Disliked") : qsTr("Bad response")
                accessibleLabel: qsTr("Thumbs down")
                onClicked: root.model.toggleDislike(root.index)
            }
        }

        ChatActionButton {
            id: more
            objectName: "moreButton"
            anchors.right: parent.right
            glyph: "moreLu"
            radius: 6
            isActive: false
            duration: 140
            curve: Theme.quickEaseCurve
            help: qsTr("More actions")
            accessibleLabel: qsTr("More actions")
            onClicked: root.model.menuOpenIndex = root.menuOpen ? -1 : root.index

            FloatingMenuModifier {
                id: moreMenu
                objectName: "moreMenu"
                alignment: Qt.AlignTop | Qt.AlignRight
                anchor: Qt.point(1, 1)
                offset: Qt.size(0, -6)
                closesOnEscape: true
                onDismissed: if (root.model.menuOpenIndex === root.index) root.model.menuOpenIndex = -1
                menu: Component {
                    FloatingSurface {
                        objectName: "moreMenuPanel"
                        radius: 10
                        padding: 5
                        borderColor: Theme.neutral200
                        shadowLayers: [
                            { color: Theme.shadowTint(0x000000, 0.10), radius: 12.5, x: 0, y: 10 },
                            { color: Theme.shadowTint(0x000000, 0.04), radius: 0.5, x: 0, y: 0 }
                        ]

                        ModalEntrance {
                            target: parent
                            duration: 0.12
                            offsetY: 4
                        }
                        Column {
                            spacing: 2
                            width: Math.max(165, implicitWidth)

                            MoreMenuItem {
                                objectName: "copyMarkdownItem"
                                glyph: "luCopy"
                                title: qsTr("Copy as Markdown")
                                onClicked: root.model.copyResponse(root.index)
                            }
                            MoreMenuItem {
                                objectName: "exportItem"
                                glyph: "fileTextLu"
                                title: qsTr("Export to Notes")
                                onClicked: root.model.exportToNotes(root.index, root.store)
                            }
                            MoreMenuItem {
                                objectName: "deleteTurnItem"
                                glyph: "luTrash"
                                title: qsTr("Delete turn")
                                danger: true
                                onClicked: root.model.deleteTurn(root.index)
                            }
                        }
                    }
                }
            }
            Binding { target: moreMenu; property: "isPresented"; value: root.menuOpen }
        }
    }
}
