pragma ComponentBehavior: Bound
import QtQuick
import Vesko.Act
import Vesko.Design
import Vesko.Store

// What an empty thread shows: a greeting, what the agent can do, and four requests to send.
Column {
    id: root

    required property ActThreadModel thread
    required property WorkspaceStore store
    property var dictation: null
    property real bubbleMax: 560

    spacing: 0

    VeskoText {
        width: root.width
        topPadding: 20
        bottomPadding: 10
        horizontalAlignment: Text.AlignHCenter
        text: ActScreen.timeHeaderLabel(root.thread.openedAt)
        font: Theme.variableFont("Inter-Regular", 12, 500, 14)
        color: Theme.token("actSecondary")
    }

    ActMessageBubble {
        objectName: "greeting"
        text: qsTr("Hi ") + ActScreen.firstName(root.store.userName, root.store.userEmail)
              + qsTr(". Ask mode answers questions. In Act mode I get things done for you.")
        maxWidth: root.bubbleMax
        width: implicitWidth
        height: implicitHeight
    }

    Item {
        width: 1
        height: 3
    }

    ActMessageBubble {
        text: qsTr("Tell me what you need, like \u201CSend Priya a recap of today\u2019s call\u201D or "
                   + "\u201CBook 30 minutes with Priya tomorrow at 3pm\u201D. I\u2019ll show you the plan "
                   + "and the draft first, and nothing goes out until you say so.")
        maxWidth: root.bubbleMax
        width: implicitWidth
        height: implicitHeight
    }

    Item {
        width: 1
        height: 6
    }

    ShadowStack {
        width: Math.min(root.bubbleMax, 360)
        height: card.implicitHeight
        layers: [{ color: Theme.shadowTint(0x000000, 0.04), radius: 1, x: 0, y: 1 },
                 { color: Theme.shadowTint(0x000000, 0.05), radius: 12, x: 0, y: 6 }]
        Accessible.role: Accessible.Grouping
        Accessible.name: qsTr("What I can do today")

        Rectangle {
            id: card
            width: parent.width
            implicitHeight: rows.implicitHeight + 22
            radius: 20
            color: Theme.token("actCardSurface")
            border.width: 1
            border.color: Theme.token("actHairline")

            Column {
                id: rows
                x: 16
                y: 14
                width: parent.width - 32

                VeskoText {
                    bottomPadding: 4
                    text: qsTr("What I can do today")
                    font: Theme.variableFont("Inter-Regular", 12.5, 600, 14)
                    color: Theme.token("actSecondary")
                }

                Repeater {
                    model: [
                        { icon: "mail", text: qsTr("Draft emails for you to send") },
                        { icon: "fileTextLu", text: qsTr("Write and save notes") },
                        { icon: "luCalendar", text: qsTr("Schedule meetings on your calendar") },
                        { icon: "listChecks", text: qsTr("Create issues in Linear, Jira and GitHub, and tasks in Asana") },
                        { icon: "hash", text: qsTr("Post to Slack as you") }
                    ]

                    Item {
                        id: capability
                        required property var modelData
                        required property int index
                        width: rows.width
                        height: Math.max(20, label.implicitHeight) + 16

                        Rectangle {
                            visible: capability.index > 0
                            width: parent.width
                            height: 1
                            color: Theme.token("actHairline")
                        }

                        VeskoIcon {
                            id: icon
                            anchors.verticalCenter: parent.verticalCenter
                            name: capability.modelData.icon
                            size: 15
                            lineWidth: 1.8
                            roundCaps: true
                            color: Theme.neutral900
                        }

                        VeskoText {
                            id: label
                            anchors.left: icon.right
                            anchors.leftMargin: 10
                            anchors.right: badge.left
                            anchors.rightMargin: 10
                            anchors.verticalCenter: parent.verticalCenter
                            wrapMode: Text.Wrap
                            text: capability.modelData.text
                            font: Theme.variableFont("Inter-Regular", 14, 400, 14)
                            color: Theme.neutral900
                        }

                        Rectangle {
                            id: badge
                            anchors.right: parent.right
                            anchors.verticalCenter: parent.verticalCenter
                            width: ready.implicitWidth + 16
                            height: ready.implicitHeight + 4
                            radius: height / 2
                            color: Qt.alpha(Theme.token("actSuccess"), 0.12)

                            VeskoText {
                                id: ready
                                anchors.centerIn: parent
                                text: qsTr("Ready")
                                font: Theme.variableFont("Inter-Regular", 11, 600, 14)
                                color: Theme.token("actSuccessText")
                            }
                        }
                    }
                }
            }
        }
    }

    Column {
        width: root.width
        topPadding: 16
        spacing: 6

        Repeater {
            model: [
                qsTr("Email a recap of my latest meeting"),
                qsTr("Turn my last meeting\u2019s action items into tasks"),
                qsTr("Post a recap of my last meeting to Slack"),
                qsTr("Book a follow-up with the people from my last meeting")
            ]

            HoverButton {
                id: chip
                required property string modelData
                anchors.right: parent.right
                radius: 18
                Accessible.name: chip.modelData
                onClicked: {
                    if (chip.modelData.trim() === "")
                        return
                    if (root.dictation)
                        root.dictation.stop()
                    root.thread.turns.sendText(chip.modelData)
                }

                Rectangle {
                    width: Math.min(root.width, suggestion.implicitWidth + 28)
                    height: suggestion.implicitHeight + 16
                    // A capsule, also round at the ends when the request wraps.
                    radius: height / 2
                    color: chip.lit ? Qt.alpha(Theme.token("actAccent"), 0.09) : "transparent"
                    Behavior on color { ActEase {} }
                    border.width: 1
                    border.color: Qt.alpha(Theme.token("actAccent"), 0.35)

                    VeskoText {
                        id: suggestion
                        x: 14
                        y: 8
                        width: Math.min(root.width - 28, implicitWidth)
                        wrapMode: Text.Wrap
                        horizontalAlignment: Text.AlignRight
                        text: chip.modelData
                        font: Theme.variableFont("Inter-Regular", 14.5, 400, 14.5)
                        color: Theme.token("actAccent")
                    }
                }
            }
        }
    }
}
