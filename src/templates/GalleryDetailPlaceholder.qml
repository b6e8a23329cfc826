import QtQuick
import Vesko.Design
import Vesko.Templates

// The detail column while no template can be shown: nothing selected yet, its outline on the
// way, or its outline not to be had.
Item {
    id: root

    required property int phase

    readonly property string message: root.phase === TemplateGalleryModel.Loading ? "Loading outline…"
                                    : root.phase === TemplateGalleryModel.Failed ? "Could not load this template."
                                    : "Pick a template to see exactly what it will produce."

    Column {
        anchors.centerIn: parent
        width: Math.min(230, root.width - 56)
        spacing: 12

        Item {
            anchors.horizontalCenter: parent.horizontalCenter
            width: 20
            height: 20

            VeskoIcon {
                anchors.fill: parent
                visible: root.phase !== TemplateGalleryModel.Loading
                name: root.phase === TemplateGalleryModel.Failed ? "alertCircle" : "fileTextLu"
                size: 20
                lineWidth: root.phase === TemplateGalleryModel.Failed ? 2 : 1.5
                roundCaps: true
                color: Theme.neutral400
            }
            Loader {
                anchors.fill: parent
                active: root.phase === TemplateGalleryModel.Loading
                sourceComponent: GallerySpinner {
                    size: 20
                    color: Theme.neutral400
                }
            }
        }
        GalleryText {
            objectName: "placeholderText"
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            text: root.message
            size: 13.5
            lineSpacing: 4.05
            color: Theme.neutral400
        }
    }
}
