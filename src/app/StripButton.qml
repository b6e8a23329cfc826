import QtQuick
import Vesko.Design

// A square icon button of the collapsed strip; `active` marks the tab on screen. Its accessible
// name is its label; its tooltip comes from the strip.
VeskoButton {
    id: root

    variant: VeskoButton.Icon
    implicitWidth: 38
    implicitHeight: 38
    iconSize: 18
    radius: 10
    fill: "transparent"
    hoverFill: root.active ? Theme.neutral200 : Theme.borderTint(0x000000, 0.05)
    activeFill: Theme.neutral200
    ink: Theme.neutral500
    hoverInk: Theme.ink
    activeInk: Theme.ink
}
