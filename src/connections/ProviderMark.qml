import QtQuick
import Vesko.Design
import Vesko.Connections

// A provider's square mark: its logo on a white tile when the application has the image, else its
// letter on a tile of its brand colour. The image is looked up each time the mark is made, so
// one added or removed while the application runs shows on the next drawing of the page.
Item {
    id: root

    property string iconAsset
    required property string letter
    required property color badge
    property real size: 34

    readonly property url imageUrl: root.iconAsset !== "" ? ProviderMarkAssets.imageUrl(root.iconAsset) : ""
    readonly property bool showsLogo: root.imageUrl.toString() !== ""

    implicitWidth: root.size
    implicitHeight: root.size
    Accessible.ignored: true

    // The logo's white tile sits on a hairline shadow, made only for a mark that shows its logo.
    Loader {
        anchors.fill: parent
        active: root.showsLogo
        sourceComponent: ShadowStack {
            layers: [{ color: Theme.shadowTint(0x000000, 0.04), radius: 1, x: 0, y: 1 }]

            Rectangle {
                width: root.size
                height: root.size
                radius: 9 * root.size / 34
                color: Theme.white
            }
        }
    }

    Rectangle {
        objectName: "logoTile"
        anchors.fill: parent
        visible: root.showsLogo
        radius: 9 * root.size / 34
        color: Theme.white
        border.width: 1
        border.color: Theme.neutral200

        Image {
            objectName: "logoImage"
            anchors.centerIn: parent
            width: 22 * root.size / 34
            height: width
            sourceSize.width: width * 2
            sourceSize.height: height * 2
            fillMode: Image.PreserveAspectFit
            smooth: true
            mipmap: true
            source: root.imageUrl
        }
    }

    Rectangle {
        objectName: "letterTile"
        anchors.fill: parent
        visible: !root.showsLogo
        radius: 9 * root.size / 34
        color: root.badge

        Text {
            objectName: "letter"
            anchors.centerIn: parent
            text: root.letter
            textFormat: Text.PlainText
            font: Theme.appFont("Satoshi-Bold", 14 * root.size / 34)
            color: Theme.white
        }
    }
}
