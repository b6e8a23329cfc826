pragma ComponentBehavior: Bound
import QtQuick
import Vesko.Design
import Vesko.Notes
import Vesko.Store

// Whether the open note's edits are saving, saved, failed or wait for the connection; in the
// failed state a click retries. A change of what it shows cross-fades, ease-in-out over 0.15 s;
// a change within the failed state ("Offline" turning into "Save failed") shows at once.
HoverButton {
    id: root

    required property WorkspaceStore store

    implicitWidth: line.implicitWidth + 8
    implicitHeight: line.implicitHeight + 4
    // Through the focus policy: the kit button sets its own, which would otherwise overwrite a
    // bound activeFocusOnTab and leave "Saved" a tab stop that does nothing.
    focusPolicy: indicator.displayed === "error" ? Qt.TabFocus : Qt.NoFocus
    onClicked: indicator.retry()
    Accessible.name: indicator.text
    Accessible.description: indicator.help
    Keys.onSpacePressed: indicator.retry()
    Keys.onReturnPressed: indicator.retry()

    Behavior on implicitWidth {
        NumberAnimation {
            duration: Theme.motion(150)
            easing.type: Easing.Bezier
            easing.bezierCurve: Theme.easeInOutCurve
        }
    }

    SaveIndicatorModel {
        id: indicator
        store: root.store

        onChanged: {
            if (priv.shownKind !== "" && indicator.displayed !== priv.shownKind) {
                // The line that goes keeps what it showed while it fades out.
                leaving.kind = priv.shownKind;
                leaving.label = priv.shownText;
                swap.restart();
            }
            priv.shownKind = indicator.displayed;
            priv.shownText = indicator.text;
        }
    }

    QtObject {
        id: priv

        // What the line showed before the latest change; empty until the view is complete.
        property string shownKind
        property string shownText
    }

    Component.onCompleted: {
        if (priv.shownKind === "") {
            priv.shownKind = indicator.displayed;
            priv.shownText = indicator.text;
        }
    }

    // One status: its mark and its words, in its font and colour.
    component StatusLine: Row {
        id: status

        property string kind: "saved"
        property string label
        property alias textName: words.objectName
        readonly property color tint: status.kind === "error" ? Theme.danger : Theme.neutral500

        spacing: 4

        Item {
            anchors.verticalCenter: parent.verticalCenter
            width: 12
            height: 12

            RingSpinner {
                anchors.centerIn: parent
                visible: status.kind === "saving" && status.opacity > 0
                size: 10
                lineWidth: 1.5
                track: Qt.alpha(status.tint, 0.25)
                arc: status.tint
                period: 0.7
                spinning: visible
                Accessible.ignored: true
            }
            VeskoIcon {
                anchors.centerIn: parent
                visible: status.kind !== "saving"
                name: status.kind === "error" ? "alertCircle" : "check"
                size: 12
                lineWidth: status.kind === "error" ? 2.5 : 1.75
                roundCaps: true
                color: status.tint
                Accessible.ignored: true
            }
        }
        Text {
            id: words
            anchors.verticalCenter: parent.verticalCenter
            text: status.label
            textFormat: Text.PlainText
            font: Theme.appFont(status.kind === "error" ? "Satoshi-Medium" : "Satoshi-Regular", 12)
            color: status.tint
        }
    }

    StatusLine {
        id: line
        x: 4
        y: 2
        kind: indicator.displayed
        label: indicator.text
        textName: "saveText"
    }

    StatusLine {
        id: leaving
        objectName: "leavingStatus"
        x: 4
        y: 2
        opacity: 0
        visible: opacity > 0
        textName: "leavingText"
    }

    // Under reduce motion too: it only fades.
    ParallelAnimation {
        id: swap

        NumberAnimation {
            target: line
            property: "opacity"
            from: 0
            to: 1
            duration: Theme.fade(150)
            easing.type: Easing.Bezier
            easing.bezierCurve: Theme.easeInOutCurve
        }
        NumberAnimation {
            target: leaving
            property: "opacity"
            from: 1
            to: 0
            duration: Theme.fade(150)
            easing.type: Easing.Bezier
            easing.bezierCurve: Theme.easeInOutCurve
        }
    }

    HoverHelp {
        helpText: indicator.help
        shown: root.hovered
    }
}
