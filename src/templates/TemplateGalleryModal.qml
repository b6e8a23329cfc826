import QtQuick
import QtQuick.Controls
import Vesko.Design
import Vesko.Templates

// The template gallery over the whole area it is laid on: a dimmed backdrop and a panel with the
// header (title, subtitle with the catalogue's counts, search, close), the industry rail, the
// ranked results and the detail of the selected template. Everything it shows and does goes
// through its model; it closes by its close button or a click beside the panel. Escape belongs
// to the screen beneath, which closes the gallery once nothing above it takes the key.
FocusScope {
    id: root
    objectName: "templateGallery"

    required property TemplateGalleryModel model

    readonly property bool compact: root.model.isCompactFor(root.width)

    Component.onCompleted: root.model.start()

    QtObject {
        id: priv

        function escaped(text) {
            return text.replace(/&/g, "&amp;").replace(/</g, "&lt;").replace(/>/g, "&gt;")
                       .replace(/"/g, "&quot;")
        }
    }

    // The search field takes the keyboard shortly after the gallery shows.
    Timer {
        interval: 80
        running: true
        onTriggered: search.focusField()
    }

    Connections {
        target: root.model
        function onScrollToTopRequested() {
            results.positionViewAtBeginning()
        }
    }

    ModalBackdrop {
        tint: Theme.overlayTint(0x111316, 0.42)
        blur: 6
        padding: 32
        onDismiss: root.model.close()

        Item {
            id: panel
            objectName: "galleryPanel"

            width: root.model.panelWidthFor(root.width)
            height: root.model.panelHeightFor(root.height)
            Accessible.role: Accessible.Dialog
            Accessible.name: root.model.title

            ModalEntrance {
                target: panel
                duration: 0.24
                scale: 0.99
                offsetY: 12
            }

            ShadowStack {
                anchors.fill: parent
                layers: [
                    { color: Theme.shadowTint(0x111316, 0.24), radius: 40, x: 0, y: 32 },
                    { color: Theme.shadowTint(0x111316, 0.06), radius: 4, x: 0, y: 2 }
                ]

                Rectangle {
                    width: panel.width
                    height: panel.height
                    radius: 20
                    color: Theme.surfaceSubtle
                }
            }

            // The header, on a gradient from the surface down to the panel's ground.
            Rectangle {
                id: header
                width: panel.width
                height: headerRow.implicitHeight + 24 + 20
                radius: 20
                gradient: Gradient {
                    GradientStop { position: 0; color: Theme.surface }
                    GradientStop { position: 1; color: Theme.surfaceSubtle }
                }

                // Square lower corners under the rounded top.
                Rectangle {
                    y: parent.height - 20
                    width: parent.width
                    height: 20
                    color: Theme.surfaceSubtle
                }
                Rectangle {
                    y: parent.height - 1
                    width: parent.width
                    height: 1
                    color: Theme.border
                }

                Item {
                    id: headerRow
                    x: 24
                    y: 24
                    width: parent.width - 48
                    implicitHeight: Math.max(titleBlock.implicitHeight, tools.implicitHeight)

                    Column {
                        id: titleBlock
                        width: headerRow.width - tools.width - 24
                        spacing: 0

                        GalleryText {
                            text: "TEMPLATE LIBRARY"
                            size: 10.5
                            weight: 600
                            tracking: 1.47
                            bottomPadding: 9
                            color: Theme.neutral400
                        }
                        GalleryText {
                            objectName: "galleryTitle"
                            width: parent.width
                            text: root.model.title
                            size: 23
                            weight: 640
                            tracking: -0.713
                            elide: Text.ElideRight
                            Accessible.role: Accessible.Heading
                        }
                        GalleryText {
                            objectName: "gallerySubtitle"
                            width: parent.width
                            topPadding: 6 + 2.025
                            // Rich text: the subtitle and, once the catalogue is there, its counts
                            // are one paragraph in two colours. Both runs are escaped here, so
                            // nothing in them is read as markup.
                            textFormat: Text.StyledText
                            text: priv.escaped(root.model.subtitle)
                                  + (root.model.catalogueCountsText === "" ? ""
                                     : "<font color=\"" + Theme.neutral400 + "\">"
                                       + priv.escaped(root.model.catalogueCountsText) + "</font>")
                            size: 13.5
                            lineSpacing: 4.05
                            wrapMode: Text.Wrap
                            color: Theme.neutral500
                            Accessible.name: root.model.subtitle + root.model.catalogueCountsText
                        }
                    }

                    Row {
                        id: tools
                        x: headerRow.width - width
                        spacing: 10

                        GallerySearchField {
                            id: search
                            objectName: "gallerySearch"
                            anchors.verticalCenter: parent.verticalCenter
                            width: root.compact ? 200 : 260
                            query: root.model.query
                            onEdited: text => root.model.query = text
                        }

                        HoverButton {
                            id: closeButton
                            objectName: "galleryClose"
                            anchors.verticalCenter: parent.verticalCenter
                            radius: 9
                            Accessible.name: "Close templates"
                            onClicked: root.model.close()

                            Rectangle {
                                width: 34
                                height: 34
                                radius: 9
                                color: Qt.alpha(Theme.neutral100, closeButton.lit ? 1 : 0)

                                Behavior on color {
                                    ColorAnimation {
                                        duration: Theme.quickEaseDuration
                                        easing.type: Easing.Bezier
                                        easing.bezierCurve: Theme.quickEaseCurve
                                    }
                                }

                                VeskoIcon {
                                    anchors.centerIn: parent
                                    name: "x"
                                    size: 18
                                    lineWidth: 2.2
                                    roundCaps: true
                                    color: closeButton.lit ? Theme.ink : Theme.neutral500

                                    Behavior on color {
                                        ColorAnimation {
                                            duration: Theme.quickEaseDuration
                                            easing.type: Easing.Bezier
                                            easing.bezierCurve: Theme.quickEaseCurve
                                        }
                                    }
                                }
                            }
                        }
                    }
                }
            }

            // The body: rail, results and detail.
            Item {
                id: bodyRow
                y: header.height
                width: panel.width
                height: panel.height - header.height

                // The rail, with its rounded lower-left corner.
                Rectangle {
                    id: rail
                    objectName: "galleryRail"
                    width: root.compact ? 200 : 232
                    height: bodyRow.height
                    radius: 20
                    color: Theme.paper

                    Rectangle {
                        width: parent.width
                        height: Math.min(parent.height, 20)
                        color: Theme.paper
                    }
                    Rectangle {
                        x: parent.width - 20
                        width: 20
                        height: parent.height
                        color: Theme.paper
                    }
                    Rectangle {
                        x: parent.width - 1
                        width: 1
                        height: parent.height
                        color: Theme.border
                    }

                    Flickable {
                        id: railScroll
                        anchors.fill: parent
                        anchors.rightMargin: 1
                        clip: true
                        contentWidth: width
                        contentHeight: railColumn.height + 12 + 20
                        boundsBehavior: Flickable.StopAtBounds
                        ScrollBar.vertical: ScrollBar { policy: ScrollBar.AsNeeded }

                        Column {
                            id: railColumn
                            x: 10
                            y: 12
                            width: railScroll.width - 20
                            spacing: 1

                            Repeater {
                                model: root.model.rail

                                GalleryRailItem {
                                    required property string industryId
                                    required property bool isAll

                                    objectName: isAll ? "rail_all" : "rail_" + industryId
                                    width: railColumn.width
                                    onClicked: {
                                        if (isAll)
                                            root.model.selectAllIndustries()
                                        else
                                            root.model.selectIndustry(industryId)
                                    }
                                }
                            }
                        }
                    }
                }

                // The results.
                ListView {
                    id: results
                    objectName: "galleryResults"
                    x: rail.width
                    width: bodyRow.width - rail.width - detail.width
                    height: bodyRow.height
                    clip: true
                    topMargin: 18
                    bottomMargin: 24
                    leftMargin: 20
                    rightMargin: 20
                    spacing: 10
                    boundsBehavior: Flickable.StopAtBounds
                    model: root.model.rows
                    ScrollBar.vertical: ScrollBar { policy: ScrollBar.AsNeeded }
                    Accessible.role: Accessible.List
                    Accessible.name: root.model.resultsHeading

                    Binding {
                        target: root.model
                        property: "columnCount"
                        value: root.model.columnCountFor(results.width)
                    }

                    header: Item {
                        width: results.width - 40
                        height: headingText.implicitHeight + 4 + 10

                        GalleryText {
                            id: headingText
                            objectName: "resultsHeading"
                            width: parent.width - countText.width - 12
                            text: root.model.resultsHeading
                            size: 14
                            weight: 650
                            tracking: -0.14
                            elide: Text.ElideRight
                            maximumLineCount: 1
                            Accessible.role: Accessible.Heading
                        }
                        TabularDigitsText {
                            id: countText
                            objectName: "resultsCount"
                            x: parent.width - width
                            y: headingText.baselineOffset - baselineOffset
                            visible: root.model.catalogueLoaded
                            text: root.model.resultCountText
                            font: Theme.variableFont("PlusJakartaSans-Regular", 12, 400)
                            color: Theme.neutral400
                        }
                    }

                    delegate: GalleryResultsRow {
                        width: results.width - 40
                        height: implicitHeight
                        columnCount: root.model.columnCount
                        onSelected: templateId => root.model.select(templateId)
                    }

                    footer: Item {
                        width: results.width - 40
                        height: footerLoader.item ? footerLoader.item.implicitHeight : 0

                        Loader {
                            id: footerLoader
                            width: parent.width
                            sourceComponent: root.model.resultsState === TemplateGalleryModel.NoMatch ? noMatch
                                           : root.model.resultsState === TemplateGalleryModel.CatalogueFailed ? failed
                                           : root.model.resultsState === TemplateGalleryModel.CatalogueLoading ? loading
                                           : null
                        }
                    }
                }

                // The detail column, with its rounded lower-right corner.
                Rectangle {
                    id: detail
                    objectName: "galleryDetail"
                    x: bodyRow.width - width
                    width: root.compact ? 300 : 340
                    height: bodyRow.height
                    radius: 20
                    color: Theme.surface

                    Rectangle {
                        width: parent.width
                        height: Math.min(parent.height, 20)
                        color: Theme.surface
                    }
                    Rectangle {
                        width: 20
                        height: parent.height
                        color: Theme.surface
                    }

                    Loader {
                        anchors.fill: parent
                        anchors.leftMargin: 1
                        sourceComponent: root.model.detailPhase === TemplateGalleryModel.Detail ? detailPanel : placeholder
                    }

                    Rectangle {
                        width: 1
                        height: parent.height
                        color: Theme.border
                    }
                }
            }

            // The panel's edge, over everything.
            Rectangle {
                anchors.fill: parent
                radius: 20
                color: "transparent"
                border.width: 1
                border.color: Theme.borderTint(0x111316, 0.08)
            }
        }
    }

    Component {
        id: noMatch
        GalleryEmptyState {
            objectName: "noMatchState"
            icon: "luSearch"
            lineWidth: 2
            text: "No templates match that search. Try a different word or another industry."
        }
    }
    Component {
        id: failed
        GalleryEmptyState {
            objectName: "loadFailedState"
            icon: "alertCircle"
            lineWidth: 2
            text: "Could not load templates. Please try again."
        }
    }
    Component {
        id: loading
        Column {
            objectName: "loadingCards"
            spacing: 10

            readonly property int columns: root.model.columnCount

            Repeater {
                model: Math.ceil(8 / Math.max(1, parent.columns))

                Item {
                    id: loadingRow
                    required property int index
                    width: results.width - 40
                    height: 86

                    Repeater {
                        model: Math.min(root.model.columnCount, 8 - loadingRow.index * root.model.columnCount)

                        GallerySkeletonCard {
                            required property int index
                            readonly property real cell: (loadingRow.width - 10 * (root.model.columnCount - 1)) / root.model.columnCount
                            x: index * (cell + 10)
                            width: cell
                        }
                    }
                }
            }
        }
    }
    Component {
        id: detailPanel
        GalleryDetailPanel {
            objectName: "detailPanel"
            industryCaption: root.model.detailIndustryCaption
            templateName: root.model.detailName
            description: root.model.detailDescription
            personaLine: root.model.detailPersonaLine
            outline: root.model.outline
            isInUse: root.model.detailIsInUse
            applyLabel: root.model.applyLabel
            applying: root.model.applying
            applyError: root.model.applyError
            bottomTrailingRadius: 20
            onApplyClicked: root.model.apply()
        }
    }
    Component {
        id: placeholder
        GalleryDetailPlaceholder {
            objectName: "detailPlaceholder"
            phase: root.model.detailPhase
        }
    }
}
