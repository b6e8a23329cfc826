import QtQuick
import Vesko.Design

// A card-sized placeholder while the catalogue loads: a soft highlight sweeps across it from the
// trailing to the leading side, over and over. Screen readers pass it by.
Item {
    id: root

    implicitHeight: 86
    Accessible.ignored: true

    Rectangle {
        id: base
        anchors.fill: parent
        radius: 12
        color: Theme.rowHover
    }

    // A gradient three cards wide, its leading edge at the card's and drawn back two widths per
    // sweep: its bright middle comes in half a card beyond the trailing edge and leaves half a card
    // before the leading one, easing in and out.
    Shimmer {
        objectName: "skeletonShimmer"
        anchors.fill: parent
        target: base
        period: 1.3
        curve: Theme.easeInOutCurve
        bandSpan: 3
        bandFrom: 0
        bandTo: -2
        colors: [Theme.rowHover, Theme.rowHover, Theme.railHover, Theme.rowHover, Theme.rowHover]
        stops: [0, 0.33, 0.5, 0.67, 1]
    }
}
