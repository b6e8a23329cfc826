import QtQuick
import QtQuick.Controls
import Vesko.Act
import Vesko.Design

// An hour-and-minute field ("HH:MM", 24-hour): typed and committed on Return or when the focus
// leaves, or stepped with the arrow keys (the hour left of the colon, the minute right of it).
TextField {
    id: root

    required property ActPlanPalette colors
    // "HH:MM"
    required property string time
    required property string accessibleName

    signal picked(int hour, int minute)

    function commit() {
        const match = /^(\d{1,2}):(\d{2})$/.exec(root.text.trim());
        if (match && Number(match[1]) < 24 && Number(match[2]) < 60)
            root.picked(Number(match[1]), Number(match[2]));
        else
            root.text = root.time;
    }

    function step(by) {
        const parts = root.time.split(":").map(Number);
        if (parts.length !== 2 || isNaN(parts[0]) || isNaN(parts[1]))
            return;
        let minutes = parts[0] * 60 + parts[1] + (root.cursorPosition <= 2 ? 60 * by : by);
        minutes = ((minutes % 1440) + 1440) % 1440;
        root.picked(Math.floor(minutes / 60), minutes % 60);
    }

    text: root.time
    implicitWidth: 58
    implicitHeight: 24
    leftPadding: 8
    rightPadding: 8
    topPadding: 0
    bottomPadding: 0
    verticalAlignment: TextInput.AlignVCenter
    selectByMouse: true
    validator: RegularExpressionValidator { regularExpression: /^\d{0,2}:?\d{0,2}$/ }
    font: Theme.variableFont("Inter-Regular", 12.5, 500, 14)
    color: root.colors.valueInk
    selectionColor: root.colors.chipHover
    selectedTextColor: root.colors.valueInk
    Accessible.name: root.accessibleName
    background: Rectangle {
        radius: 6
        color: root.colors.surface
        border.width: 1
        border.color: root.activeFocus ? root.colors.accent : root.colors.border
    }
    onAccepted: root.commit()
    onActiveFocusChanged: {
        if (!activeFocus)
            root.commit();
    }
    Keys.onUpPressed: root.step(1)
    Keys.onDownPressed: root.step(-1)
}
