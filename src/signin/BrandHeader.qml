import QtQuick
import Vesko.Design

// The mark and the product word above the sign-in card.
Row {
    id: root

    spacing: 12
    Accessible.role: Accessible.StaticText
    Accessible.name: "Vesko"

    BrandMark {
        size: 36
        anchors.verticalCenter: parent.verticalCenter
    }

    VeskoWordmark {
        height: 21
        color: Theme.signInInk
        anchors.verticalCenter: parent.verticalCenter
        Accessible.ignored: true
    }
}
