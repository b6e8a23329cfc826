pragma ComponentBehavior: Bound
import QtQuick
import Vesko.Design

// The rows of a message's menu: Reply, Copy, Select, Share… or Delete.
Item {
    id: root

    // [{kind, title, symbol, danger, separated}]
    required property var actions

    signal perform(int kind)

    implicitWidth: 196
    implicitHeight: column.implicitHeight + 12

    ShadowStack {
        anchors.fill: parent
        layers: [{ color: Theme.shadowTint(0x000000, 0.06), radius: 3, x: 0, y: 2 },
                 { color: Theme.shadowTint(0x000000, 0.14), radius: 16, x: 0, y: 12 }]

        Rectangle {
            anchors.fill: parent
            radius: 14
            color: Theme.surfaceRaised
            border.width: 1
            border.color: Theme.token("actHairline")
        }
    }

    Column {
        id: column
        x: 6
        y: 6
        width: 184

        Repeater {
            model: root.actions

            Column {
                id: entry
                required property var modelData
                width: column.width

                Item {
                    visible: entry.modelData.separated
                    width: parent.width
                    height: visible ? 9 : 0

                    Rectangle {
                        x: 6
                        y: 4
                        width: parent.width - 12
                        height: 1
                        color: Theme.token("actHairline")
                    }
                }

                HoverButton {
                    id: row
                    objectName: "menu-" + entry.modelData.title
                    width: parent.width
                    radius: 8
                    Accessible.name: entry.modelData.title
                    onClicked: root.perform(entry.modelData.kind)

                    Rectangle {
                        id: rowFill
                        width: row.width
                        height: 32
                        radius: 8
                        color: !row.lit ? "transparent"
                               : entry.modelData.danger ? Theme.token("actMenuDangerHover")
                               : Theme.token("actQuietFill")
                        Behavior on color { ActEase {} }

                        property color ink: entry.modelData.danger ? Theme.token("actMenuDanger")
                                                     : row.lit ? Theme.neutral900 : Theme.token("actMenuText")
                        Behavior on ink { ActEase {} }

                        Row {
                            x: 10
                            anchors.verticalCenter: parent.verticalCenter
                            spacing: 10

                            Item {
                                width: 18
                                height: 18

                                VeskoIcon {
                                    anchors.centerIn: parent
                                    name: entry.modelData.symbol
                                    size: 15
                                    lineWidth: 1.8
                                    roundCaps: true
                                    color: rowFill.ink
                                }
                            }

                            VeskoText {
                                anchors.verticalCenter: parent.verticalCenter
                                text: entry.modelData.title
                                font: Theme.variableFont("Inter-Regular", 13.5, 400, 14)
                                color: rowFill.ink
                            }
                        }
                    }
                }
            }
        }
    }
}
