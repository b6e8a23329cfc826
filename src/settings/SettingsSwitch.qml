import QtQuick
import Vesko.Design

// A switch of a settings page: it shows `value` (the stored setting) and only requests a change
// through `changeRequested`; once its owner has stored it, or taken it back, the switch shows that again.
VeskoSwitch {
    id: root

    required property bool value

    signal changeRequested(bool on)

    isOn: root.value
    onSwitched: on => {
        root.changeRequested(on)
        // The flip replaced the binding; what the owner stored decides from now on.
        root.isOn = Qt.binding(() => root.value)
    }
}
