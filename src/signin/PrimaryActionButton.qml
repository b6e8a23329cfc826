import QtQuick
import Vesko.Design

// The dark, full-width call to action of the sign-in screens, with a spinner while its request
// runs (`loading`; the caller disables it meanwhile, loading alone does not). Hover, press, focus
// and disabled looks change at once, without animation; a focus ring shows 3 points outside its
// edge while the keyboard is on it, and the whole button, ring included, sits a point lower while
// pressed.
VeskoButton {
    id: root

    variant: VeskoButton.Primary
    textStyle: VeskoText.SignInButton
    implicitHeight: 44
    leftPadding: 16
    topPadding: 0
    radius: 6
    fill: Theme.signInInk
    hoverFill: Theme.signInInkSoft
    pressedFill: Theme.signInInkSoft
    ink: Theme.signInOnInk
    hoverInk: Theme.signInOnInk
    disabledOpacity: 0.52
    pressOffset: 1
    focusRingColor: Theme.signInAccent
    focusRingGap: 3
    // The ring keeps the button's own corner radius, 3 points out.
    focusRingRadius: 6
}
