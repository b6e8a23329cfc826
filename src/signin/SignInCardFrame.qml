import QtQuick
import Vesko.Design

// The white card both sign-in steps sit on: rounded, outlined by a hairline, lifted by a faint
// shadow. Its children are laid out by the user of the frame.
ShadowStack {
    id: root

    default property alias body: surface.data

    layers: [{ color: Qt.alpha(Theme.signInInk, 0.04), radius: 18, x: 0, y: 4 }]
    // Fixed, so that the layouts around the card never chase its own size.
    implicitWidth: 440
    implicitHeight: 0

    Rectangle {
        id: surface
        width: root.width
        height: root.height
        radius: 10
        color: Theme.signInSurface
        border.width: 1
        border.color: Theme.signInHairline
    }
}
