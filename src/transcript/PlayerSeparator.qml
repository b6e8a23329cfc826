import QtQuick
import Vesko.Design

// The short vertical rule between the timeline and the speed control.
Item {
    implicitWidth: 3.5
    implicitHeight: 12
    Accessible.ignored: true

    Rectangle {
        objectName: "separatorRule"
        x: 1
        width: 1.5
        height: 12
        radius: 1
        color: Theme.neutral200
    }
}
