import QtQuick
import Vesko.Design

// The add button's panel: one way to choose files, and what may be attached.
Item {
    id: root

    signal upload()

    implicitWidth: 300
    implicitHeight: column.implicitHeight + 28

    ModalEntrance {
        target: root
        duration: 0.14
        scale: 0.98
        offsetY: 4
    }

    ShadowStack {
        anchors.fill: parent
        layers: [{ color: Theme.shadowTint(0x000000, 0.16), radius: 20, x: 0, y: 12 }]

        Rectangle {
            anchors.fill: parent
            radius: 22
            color: Theme.surfaceRaised
            border.width: 1
            border.color: Theme.token("actHairline")
        }
    }

    Column {
        id: column
        x: 14
        y: 14
        width: parent.width - 28
        spacing: 14

        VeskoText {
            anchors.horizontalCenter: parent.horizontalCenter
            topPadding: 4
            text: qsTr("Add to message")
            font: Theme.variableFont("Inter-Regular", 14.5, 600, 14.5)
            color: Theme.neutral900
        }

        HoverButton {
            id: uploadButton
            objectName: "uploadFiles"
            width: parent.width
            radius: 18
            tooltipTitle: qsTr("Upload photos or files")
            Accessible.name: qsTr("Upload photos or files")
            onClicked: root.upload()

            Rectangle {
                width: uploadButton.width
                height: 92
                radius: 18
                color: uploadButton.lit ? Theme.token("actUploadFillHover") : Theme.token("actUploadFill")
                Behavior on color { ActEase {} }
                scale: uploadButton.down ? 0.97 : 1

                Column {
                    anchors.centerIn: parent
                    spacing: 8

                    VeskoIcon {
                        anchors.horizontalCenter: parent.horizontalCenter
                        name: "upload"
                        size: 21
                        lineWidth: 1.8
                        roundCaps: true
                        color: Theme.neutral900
                    }

                    VeskoText {
                        text: qsTr("Upload photos or files")
                        font: Theme.variableFont("Inter-Regular", 13.5, 500, 14)
                        color: Theme.neutral900
                    }
                }
            }
        }

        VeskoText {
            width: parent.width
            wrapMode: Text.Wrap
            horizontalAlignment: Text.AlignHCenter
            text: "JPEG, PNG, WebP, GIF, PDF or text \u00B7 up to 6 \u00B7 photos 10 MB \u00B7 files 20 MB"
            font: Theme.variableFont("Inter-Regular", 11.5, 400, 14)
            color: Theme.token("actSecondary")
        }
    }
}
