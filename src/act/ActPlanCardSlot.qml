import QtQuick
import Vesko.Act

// Where the plan card of a message goes. Its model comes from the thread screen's cards, kept by
// message id, so that the card's edits outlive this row when the list recycles it.
Loader {
    id: root

    required property string messageId
    // The message's plan is pending or cancelled: the card shows.
    required property bool shows
    required property ActPlanCards cards
    property real cardWidth: 540

    // Asked again when the plan arrives or comes back, never by position in the list.
    readonly property ActPlanCardModel card: root.shows && root.cards !== null
                                             ? root.cards.cardFor(root.messageId) : null

    active: root.card !== null
    sourceComponent: ActPlanCard {
        width: root.cardWidth
        card: root.card
    }
}
