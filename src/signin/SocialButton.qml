import QtQuick
import Vesko.Design

// The outlined, full-width button of the sign-in card: an icon (`iconName`, or a view of its own
// as `leading`) and a title on the card's surface, a lighter surface under the pointer, dimmed
// when disabled. `foreground` colours the text and the icon.
VeskoButton {
    id: root

    property color foreground: Theme.signInInk

    variant: VeskoButton.Secondary
    textStyle: VeskoText.SignInSocial
    implicitHeight: 44
    leftPadding: 16
    topPadding: 0
    spacing: 10
    iconSize: 16
    radius: 6
    fill: Theme.signInSurface
    hoverFill: Theme.signInSurfaceHover
    pressedFill: root.lit ? Theme.signInSurfaceHover : Theme.signInSurface
    borderColor: Theme.signInBorder
    ink: root.foreground
    hoverInk: root.foreground
    disabledOpacity: 0.55
    focusRingColor: Theme.signInAccent
}
