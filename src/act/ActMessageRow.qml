pragma ComponentBehavior: Bound
import QtQuick
import Vesko.Act
import Vesko.Design
import Vesko.Store

// One message of the thread: time header, quote, attachments, bubbles, the drafting card, the
// receipt, and the plan or its done summary. Everything it shows comes from the message's row.
Column {
    id: root

    required property int index
    required property string messageId
    required property string role
    required property bool showsTimeHeader
    required property string timeHeader
    required property real topSpacing
    required property string replyToId
    required property string replyToRole
    required property string replyToText
    required property var attachments
    required property string attachmentReaction
    required property var bubbleParts
    required property real firstPartInset
    required property bool planPending
    required property bool hasPlan
    required property string planState
    required property string planTitle
    required property string receiptLine
    required property string doneText
    required property var doneLinks
    required property string doneNoteId

    required property ActThreadModel thread
    required property WorkspaceStore store
    required property ActBubbleRegistry registry
    property ActPlanCards planCards: null
    property string selectableId: ""
    property real bubbleMax: 560
    property real cardWidth: 540
    property bool reduceMotion: Theme.reduceMotion

    readonly property bool isUser: root.role === "user"
    // How far below its place the row stands while it comes in or goes (the list's transitions
    // move it).
    property real enterShift: 0

    spacing: 0
    transform: Translate { y: root.enterShift }

    VeskoText {
        objectName: "timeHeader"
        visible: root.showsTimeHeader
        width: root.width
        topPadding: 20
        bottomPadding: 10
        horizontalAlignment: Text.AlignHCenter
        text: root.timeHeader
        font: Theme.variableFont("Inter-Regular", 12, 500, 14)
        color: Theme.token("actSecondary")
    }

    Item {
        visible: root.replyToId !== ""
        width: root.width
        height: visible ? quote.implicitHeight + root.topSpacing : 0

        ActReplyQuote {
            id: quote
            y: root.topSpacing
            width: parent.width
            quoteText: root.replyToText
            quoteRole: root.replyToRole
            alignTrailing: root.isUser
            maxWidth: 0.85 * root.bubbleMax
            onTapped: root.thread.jumpToQuote(root.replyToId)
        }
    }

    Item {
        visible: root.attachments.length > 0
        width: root.width
        height: visible ? stack.implicitHeight + stack.y : 0

        ActAttachmentStack {
            id: stack
            y: (root.attachmentReaction !== "" ? 8 : 0) + (root.replyToId === "" ? root.topSpacing : 0)
            width: parent.width
            attachments: root.attachments
            store: root.store
            alignTrailing: root.isUser
            maxWidth: root.bubbleMax
            reaction: root.attachmentReaction
            reduceMotion: root.reduceMotion
            onOpen: attachmentId => root.thread.openAttachment(attachmentId)
        }
    }

    Repeater {
        model: root.bubbleParts

        Item {
            id: partRow
            required property var modelData
            required property int index
            width: root.width
            height: bubble.implicitHeight + bubble.y

            ActMessageBubble {
                id: bubble
                objectName: "bubble"
                y: (partRow.index === 0 ? root.firstPartInset : 3)
                   + (partRow.modelData.reaction !== "" ? 8 : 0)
                x: root.isUser ? parent.width - width : 0
                width: implicitWidth
                height: implicitHeight
                text: partRow.modelData.text
                isUser: root.isUser
                messageId: root.messageId
                position: partRow.index
                part: partRow.modelData.part
                reaction: partRow.modelData.reaction
                reduceMotion: root.reduceMotion
                maxWidth: root.bubbleMax
                selectable: root.selectableId === root.messageId
                highlighted: selectable || root.thread.scroll.highlightedId === root.messageId
                registry: root.registry
            }
        }
    }

    Item {
        visible: root.planPending && !root.hasPlan
        width: root.width
        height: visible ? drafting.implicitHeight + 6 : 0

        ActDraftingCard {
            id: drafting
            y: 6
            cardWidth: root.cardWidth
        }
    }

    Item {
        visible: root.receiptLine !== ""
        width: root.width
        height: visible ? Math.max(retry.implicitHeight, receipt.implicitHeight) + 3 : 0

        HoverButton {
            id: retry
            objectName: "retry"
            visible: root.receiptLine === "failed"
            anchors.right: parent.right
            anchors.rightMargin: 6
            y: 3
            Accessible.name: qsTr("Not delivered. Tap to retry")
            onClicked: root.thread.turns.retryFailed()

            VeskoText {
                text: qsTr("Not delivered. Tap to retry")
                font: Theme.variableFont("Inter-Regular", 11.5, 600, 14)
                underline: retry.lit
                color: Theme.token("actDanger")
            }
        }

        VeskoText {
            id: receipt
            objectName: "receipt"
            visible: root.receiptLine !== "failed"
            anchors.right: parent.right
            anchors.rightMargin: 6
            y: 3
            text: root.receiptLine === "Read" ? qsTr("Read") : qsTr("Delivered")
            font: Theme.variableFont("Inter-Regular", 11.5, 500, 14)
            color: Theme.token("actSecondary")
            Accessible.name: text
        }
    }

    Column {
        visible: root.planState === "done" && root.doneText !== ""
        width: root.width
        topPadding: 3
        spacing: 6

        ActMessageBubble {
            objectName: "doneBubble"
            text: root.doneText
            maxWidth: root.bubbleMax
            width: implicitWidth
            height: implicitHeight
        }

        ActFlowLayout {
            visible: root.doneLinks.length > 0 || root.doneNoteId !== ""
            x: 4
            spacing: 6
            maxWidth: root.bubbleMax

            Repeater {
                model: root.doneLinks

                ActLinkChip {
                    required property var modelData
                    title: modelData.title
                    external: true
                    onClicked: ActScreen.openLink(modelData.url)
                }
            }

            ActLinkChip {
                visible: root.doneNoteId !== ""
                title: qsTr("Open note")
                onClicked: root.store.requestOpenNote(root.doneNoteId)
            }
        }
    }

    Item {
        visible: root.hasPlan && (root.planState === "pending" || root.planState === "cancelled")
        width: root.width
        height: visible ? planSlot.height + 6 : 0

        ActPlanCardSlot {
            id: planSlot
            objectName: "ActPlanCardSlot"
            y: 6
            width: root.cardWidth
            messageId: root.messageId
            shows: root.hasPlan && (root.planState === "pending" || root.planState === "cancelled")
            cards: root.planCards
            cardWidth: root.cardWidth
        }
    }
}
