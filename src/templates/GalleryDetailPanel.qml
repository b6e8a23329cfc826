import QtQuick
import QtQuick.Controls
import Vesko.Design

// One template in full in the detail column: industry, name, description, the persona line and
// the numbered outline scroll above a fixed footer, which holds the last apply's failure, the
// in-use note and the apply button. The button calls `applyClicked` and rests, disabled, while
// an apply runs.
Item {
    id: root

    required property string industryCaption
    required property string templateName
    required property string description
    required property string personaLine
    required property var outline
    required property bool isInUse
    required property string applyLabel
    required property bool applying
    // Empty: no failure to show.
    required property string applyError
    // The corner of the panel the footer sits in.
    property real bottomTrailingRadius: 0

    signal applyClicked

    Flickable {
        id: body
        objectName: "detailBody"
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        anchors.bottom: footer.top
        clip: true
        contentWidth: width
        contentHeight: content.height + 22 + 24
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.vertical: ScrollBar { policy: ScrollBar.AsNeeded }

        Column {
            id: content
            x: 22
            y: 22
            width: body.width - 44
            spacing: 0

            GalleryText {
                objectName: "detailIndustry"
                width: parent.width
                text: root.industryCaption
                size: 10.5
                weight: 600
                tracking: 1.26
                wrapMode: Text.Wrap
                color: Theme.neutral400
            }
            GalleryText {
                objectName: "detailName"
                width: parent.width
                topPadding: 9
                text: root.templateName
                size: 20
                weight: 640
                tracking: -0.56
                wrapMode: Text.Wrap
                Accessible.role: Accessible.Heading
            }
            GalleryText {
                width: parent.width
                topPadding: 22
                bottomPadding: 7
                text: "DESCRIPTION"
                size: 10
                weight: 600
                tracking: 1.3
                color: Theme.inkStoneFainter
                Accessible.role: Accessible.Heading
            }
            GalleryText {
                objectName: "detailDescription"
                width: parent.width
                text: root.description
                size: 13.5
                tracking: -0.0675
                lineSpacing: 5.13
                wrapMode: Text.Wrap
                color: Theme.neutral700
            }
            GalleryText {
                width: parent.width
                topPadding: 22
                bottomPadding: 7
                text: "OUTLINE"
                size: 10
                weight: 600
                tracking: 1.3
                color: Theme.inkStoneFainter
                Accessible.role: Accessible.Heading
            }
            GalleryText {
                objectName: "detailPersona"
                width: parent.width
                text: root.personaLine
                size: 12.5
                lineSpacing: 3.75
                wrapMode: Text.Wrap
                color: Theme.neutral500
            }
            Item {
                width: 1
                height: 12
            }
            Column {
                objectName: "outlineList"
                width: parent.width
                spacing: 11

                Repeater {
                    model: root.outline

                    GalleryOutlineItem {
                        width: parent.width
                    }
                }
            }
        }
    }

    // The body fades into the footer over its last 24 points.
    Rectangle {
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: footer.top
        height: 24
        enabled: false
        gradient: Gradient {
            GradientStop { position: 0; color: Qt.alpha(Theme.surface, 0) }
            GradientStop { position: 1; color: Theme.surface }
        }
    }

    Rectangle {
        id: footer
        objectName: "detailFooter"
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        height: footerColumn.implicitHeight + 14 + 18
        // The panel's lower trailing corner is rounded; the footer fills it only inside the curve.
        radius: root.bottomTrailingRadius
        color: Theme.surfaceSubtle

        Rectangle {
            width: parent.width - footer.radius
            height: parent.height
            color: Theme.surfaceSubtle
        }
        Rectangle {
            width: parent.width
            height: parent.height - footer.radius
            color: Theme.surfaceSubtle
        }
        Rectangle {
            width: parent.width
            height: 1
            color: Theme.border
        }

        Column {
            id: footerColumn
            x: 22
            y: 14
            width: parent.width - 44
            spacing: 0

            GalleryText {
                objectName: "applyError"
                visible: root.applyError !== ""
                width: parent.width
                bottomPadding: 1.5625 + 10
                text: root.applyError
                size: 12.5
                lineSpacing: 3.125
                wrapMode: Text.Wrap
                color: Theme.dangerStrong
                Accessible.role: Accessible.AlertMessage
            }
            Row {
                objectName: "inUseNote"
                visible: root.isInUse
                height: 14 + 10
                spacing: 6

                VeskoIcon {
                    y: (14 - height) / 2
                    name: "luCheck"
                    size: 14
                    lineWidth: 2.6
                    roundCaps: true
                    color: Theme.teal
                }
                GalleryText {
                    text: "This note already uses this template."
                    size: 12
                    color: Theme.teal
                }
            }
            HoverButton {
                id: applyButton
                objectName: "applyButton"
                width: parent.width
                enabled: !root.applying
                radius: 10
                Accessible.name: root.applying ? "Rewriting…"
                                 : root.isInUse ? "Regenerate with this template" : root.applyLabel
                onClicked: root.applyClicked()

                Rectangle {
                    width: applyButton.width
                    height: applyContent.implicitHeight + 22
                    radius: 10
                    color: applyButton.lit ? Theme.neutral800 : Theme.ink
                    opacity: root.applying ? 0.65 : 1

                    Behavior on color {
                        ColorAnimation {
                            duration: Theme.quickEaseDuration
                            easing.type: Easing.Bezier
                            easing.bezierCurve: Theme.quickEaseCurve
                        }
                    }

                    Row {
                        id: applyContent
                        anchors.centerIn: parent
                        spacing: 7

                        Loader {
                            anchors.verticalCenter: parent.verticalCenter
                            active: root.applying
                            visible: active
                            sourceComponent: GallerySpinner {
                                size: 15
                                color: Theme.onInk
                            }
                        }
                        GalleryText {
                            objectName: "applyLabel"
                            anchors.verticalCenter: parent.verticalCenter
                            text: applyButton.Accessible.name
                            size: 13.5
                            weight: 600
                            tracking: -0.108
                            color: Theme.onInk
                            Accessible.ignored: true
                        }
                    }
                }
            }
        }
    }
}
