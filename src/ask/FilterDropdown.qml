import QtQuick
import Vesko.Ask
import Vesko.Ask.Widgets
import QtQuick.Controls
import Vesko.Design

// The floating panel under a filter chip: the `header` row, then one `delegate` row per `model`
// entry, at most 268 pt tall (the rest scrolls, with a scroll bar), exactly `panelWidth` wide; it
// fades in from 4 pt above each time it opens.
FloatingSurface {
    id: root

    required property real panelWidth
    property Component header: null
    property alias model: repeater.model
    property alias delegate: repeater.delegate

    radius: 10
    padding: 6
    borderColor: Theme.neutral200
    shadowLayers: [
        { color: Theme.shadowTint(0x000000, 0.1), radius: 12.5, x: 0, y: 10 },
        { color: Theme.shadowTint(0x000000, 0.04), radius: 0.5, x: 0, y: 0 }
    ]

    ModalEntrance {
        target: root
        duration: 0.12
        offsetY: -4
    }

    Flickable {
        id: scroller
        objectName: "dropdownScroller"
        width: root.panelWidth - 12
        height: Math.min(268 - 12, stack.implicitHeight)
        contentWidth: width
        contentHeight: stack.implicitHeight
        boundsBehavior: Flickable.StopAtBounds
        clip: true
        ScrollBar.vertical: ScrollBar {
            policy: stack.implicitHeight > scroller.height ? ScrollBar.AlwaysOn : ScrollBar.AsNeeded
        }

        Column {
            id: stack
            width: scroller.width
            spacing: 2

            Loader {
                width: stack.width
                active: root.header !== null
                sourceComponent: root.header
            }
            Repeater {
                id: repeater
            }
        }
    }
}
