import QtQuick
import Vesko.Design

// A button without chrome whose label is built from two flags: `hovered` (the pointer is over it
// and it is enabled) and `pressed`. Its whole rectangle takes clicks, transparent parts included;
// a disabled button takes none. The label is the button's children; they read the flags through
// the button's id and animate their own changes with the shared quick ease.
Item {
    id: root

    // Run on each click; `clicked` is emitted as well.
    property var action: null
    readonly property bool hovered: area.containsMouse && root.enabled
    readonly property bool pressed: area.pressed
    default property alias label: labelBox.data

    signal clicked

    implicitWidth: labelBox.childrenRect.width
    implicitHeight: labelBox.childrenRect.height
    activeFocusOnTab: false

    Accessible.role: Accessible.Button
    Accessible.onPressAction: area.activate()

    MouseArea {
        id: area

        function activate() {
            if (!root.enabled)
                return;
            if (typeof root.action === "function")
                root.action();
            root.clicked();
        }

        anchors.fill: parent
        acceptedButtons: Qt.LeftButton
        hoverEnabled: true
        onClicked: activate()
    }

    Item {
        id: labelBox
        anchors.fill: parent
    }
}
