import QtQuick
import Vesko.Design
import Vesko.Notes
import Vesko.Store

// Whether the open note's edits are saving, saved, failed or wait for the connection; in the
// failed state a click retries.
HoverButton {
    id: root

    required property WorkspaceStore store

    implicitWidth: row.implicitWidth + 8
    implicitHeight: row.implicitHeight + 4
    // Through the focus policy: the kit button sets its own, which would otherwise overwrite a
    // bound activeFocusOnTab and leave "Saved" a tab stop that does nothing.
    focusPolicy: indicator.displayed === "error" ? Qt.TabFocus : Qt.NoFocus
    onClicked: indicator.retry()
    Accessible.name: indicator.text
    Accessible.description: indicator.help
    Keys.onSpacePressed: indicator.retry()
    Keys.onReturnPressed: indicator.retry()

    SaveIndicatorModel {
        id: indicator
        store: root.store
    }

    readonly property color tint: indicator.displayed === "error" ? Theme.danger : Theme.neutral500

    Row {
        id: row
        x: 4
        y: 2
        spacing: 4

        Item {
            anchors.verticalCenter: parent.verticalCenter
            width: 12
            height: 12

            RingSpinner {
                anchors.centerIn: parent
                visible: indicator.displayed === "saving"
                size: 10
                lineWidth: 1.5
                track: Qt.alpha(root.tint, 0.25)
                arc: root.tint
                period: 0.7
                spinning: visible
                Accessible.ignored: true
            }
            VeskoIcon {
                anchors.centerIn: parent
                visible: indicator.displayed !== "saving"
                name: indicator.displayed === "error" ? "alertCircle" : "check"
                size: 12
                lineWidth: indicator.displayed === "error" ? 2.5 : 1.75
                roundCaps: true
                color: root.tint
                Accessible.ignored: true
            }
        }
        Text {
            objectName: "saveText"
            anchors.verticalCenter: parent.verticalCenter
            text: indicator.text
            textFormat: Text.PlainText
            font: Theme.appFont(indicator.displayed === "error" ? "Satoshi-Medium" : "Satoshi-Regular", 12)
            color: root.tint
            Behavior on color {
                ColorAnimation { duration: Theme.motion(150); easing.type: Easing.InOutQuad }
            }
        }
    }

    HoverHelp {
        helpText: indicator.help
        shown: root.hovered
    }
}
