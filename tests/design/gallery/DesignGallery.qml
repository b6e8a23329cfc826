import QtQuick
import Vesko.Design

// Every component of the design system on one page; the gallery program draws it in light and in
// dark appearance.
Rectangle {
    id: root

    width: 1180
    height: column.implicitHeight + 48
    color: Theme.paper

    component Caption: Text {
        textFormat: Text.PlainText
        font: Theme.variableFont("Inter-Regular", 12, 600, 14)
        color: Theme.neutral500
    }

    component Swatch: Column {
        id: swatch
        required property string token
        spacing: 2
        width: 86
        Rectangle {
            width: 86
            height: 30
            radius: 6
            color: Theme.token(swatch.token)
            border.width: 1
            border.color: Theme.borderTint(0x000000, 0.08)
        }
        Text {
            textFormat: Text.PlainText
            width: 86
            text: swatch.token
            elide: Text.ElideRight
            font: Theme.variableFont("Inter-Regular", 10, 500, 14)
            color: Theme.neutral600
        }
    }

    Column {
        id: column
        x: 24
        y: 24
        width: root.width - 48
        spacing: 18

        Row {
            spacing: 16
            VeskoLogo { size: 48; variant: VeskoLogo.MatchesAppearance }
            VeskoLogo { size: 48; variant: VeskoLogo.Dark }
            VeskoLogo { size: 16; variant: VeskoLogo.MatchesAppearance; anchors.verticalCenter: parent.verticalCenter }
            BrandMark { size: 48 }
            VeskoWordmark { height: 28; color: Theme.ink; anchors.verticalCenter: parent.verticalCenter }
            GoogleMark { width: 30; height: 18; anchors.verticalCenter: parent.verticalCenter }
            Text {
                textFormat: Text.PlainText
                anchors.verticalCenter: parent.verticalCenter
                text: Theme.dark ? "Dark appearance" : "Light appearance"
                font: Theme.variableFont("Inter-Regular", 26, 600, 26)
                color: Theme.ink
            }
        }

        Caption { text: "Colour tokens" }
        Flow {
            width: parent.width
            spacing: 6
            Repeater {
                model: ["paper", "paperDeep", "surface", "surfaceRaised", "surfaceTop", "surfaceSubtle",
                    "surfaceMuted", "border", "borderSoft", "divider", "fillSubtle", "fillMuted", "fillStrong",
                    "rowHover", "rowSelected", "listSelected", "fillSelected", "ink", "inkSoft", "inkStone",
                    "neutral900", "neutral700", "neutral500", "neutral300", "neutral100", "gray500",
                    "accent", "accentDeep", "accentSurface", "accentLight", "teal", "tealBright", "indigo",
                    "emerald", "success", "slate500", "amber", "danger", "dangerStrong", "dangerSurface",
                    "dangerBright", "signInPaper", "signInInk", "signInAccent", "signInDanger", "logoInk",
                    "toastEdge", "brandMarkEdge"]
                delegate: Swatch { required property string modelData; token: modelData }
            }
        }

        Caption { text: "Icons (16 pt, line width 2, round caps; solid icons filled)" }
        Flow {
            width: parent.width
            spacing: 4
            Repeater {
                model: ["search", "x", "check", "copy", "chevronDown", "chevronLeft", "chevronRight", "plus",
                    "fileText", "checkSquare", "messageSquare", "star", "monitor", "moreHorizontal", "panelClose",
                    "panelOpen", "share", "alignRightLines", "download", "trash", "trashCan", "sparkle4",
                    "alertCircle", "calendar", "mic", "bell", "globe", "lock", "link", "userRound",
                    "slidersVertical", "play", "pause", "pauseBars", "notesBars", "squareFilled", "luSettings",
                    "logOut", "rocket", "rotateCcw", "thumbsUp", "thumbsDown", "arrowUp", "upload", "users",
                    "externalLink", "bold", "italic", "underline", "strikethrough", "listTodo", "sparkle",
                    "cloudUpload", "loader", "luCheck", "luX", "luCopy", "fileTextLu", "luMic", "luTrash",
                    "luSearch", "moreLu", "history", "mail", "hash", "pencilLine", "messageCircle", "sparkles",
                    "luCalendar", "plug", "calendarCheck", "refreshCw", "video", "listChecks", "send"]
                delegate: Rectangle {
                    required property string modelData
                    width: 36
                    height: 36
                    radius: 8
                    color: Theme.surface
                    border.width: 1
                    border.color: Theme.border
                    VeskoIcon { anchors.centerIn: parent; name: parent.modelData; size: 20; lineWidth: 2; roundCaps: true; color: Theme.neutral900 }
                }
            }
        }

        Caption { text: "Fonts" }
        Column {
            spacing: 4
            Text { textFormat: Text.PlainText; text: "Satoshi-Regular 15 — the quick brown fox"; font: Theme.appFont("Satoshi-Regular", 15); color: Theme.ink }
            Text { textFormat: Text.PlainText; text: "Satoshi-Medium 15 — the quick brown fox"; font: Theme.appFont("Satoshi-Medium", 15); color: Theme.ink }
            Text { textFormat: Text.PlainText; text: "Satoshi-Bold 15 — the quick brown fox"; font: Theme.appFont("Satoshi-Bold", 15); color: Theme.ink }
            Text { textFormat: Text.PlainText; text: "Inter 14 at 400, 450, 500, 550, 600, 700"; font: Theme.variableFont("Inter-Regular", 14, 400, 14); color: Theme.ink }
            Row {
                spacing: 12
                Repeater {
                    model: [400, 450, 500, 550, 600, 700]
                    delegate: Text { required property int modelData; textFormat: Text.PlainText; text: "Inter " + modelData; font: Theme.variableFont("Inter-Regular", 14, modelData, 14); color: Theme.neutral800 }
                }
            }
            Text { textFormat: Text.PlainText; text: "Plus Jakarta Sans 600 — template gallery"; font: Theme.variableFont("PlusJakartaSans-Regular", 15, 600); color: Theme.ink }
            Text { textFormat: Text.PlainText; text: "Newsreader 16pt — the voice profile card reads like this"; font: Theme.variableFont("Newsreader16pt-Regular", 16, 400, 16); color: Theme.neutral800 }
            Text { textFormat: Text.PlainText; text: "SpaceMono-Regular 12 — let x = 42"; font: Theme.appFont("SpaceMono-Regular", 12); color: Theme.ink }
        }

        // Deeper and wider shadows than the views use, so that a change to how shadows are drawn
        // shows in the picture; on the window colour and on a dark ground.
        Caption { text: "Shadows" }
        Row {
            spacing: 40
            Repeater {
                model: [Theme.windowBackground, Theme.ink]
                Rectangle {
                    required property color modelData
                    width: 420
                    height: 150
                    color: modelData
                    ShadowStack {
                        x: 30
                        y: 20
                        width: 160
                        height: 90
                        layers: [
                            { color: Theme.shadowTint(0x000000, 0.45), radius: 24, x: 0, y: 12 },
                            { color: Theme.shadowTint(0x000000, 0.3), radius: 3, x: 0, y: 2 }
                        ]
                        Rectangle {
                            width: 160
                            height: 90
                            radius: 24
                            color: Theme.surfaceRaised
                        }
                    }
                    ShadowStack {
                        x: 240
                        y: 40
                        width: 120
                        height: 40
                        layers: [{ color: Theme.shadowTint(0x000000, 0.5), radius: 8, x: 6, y: 4 }]
                        Rectangle {
                            width: 120
                            height: 40
                            radius: 20
                            color: Theme.accent
                        }
                    }
                }
            }
        }

        Caption { text: "Controls" }
        Row {
            spacing: 20
            RingSpinner { size: 24; lineWidth: 2.5; track: Theme.neutral200; arc: Theme.accent; period: 0.8 }
            RingSpinner { size: 16; lineWidth: 2; track: Theme.fillMuted; arc: Theme.ink; period: 1 }
            VeskoSwitch { isOn: true }
            VeskoSwitch { isOn: false }
            VeskoSwitch { isOn: true; disabled: true }
            Keycap { text: "⌘K" }
            Keycap { text: "Esc"; foreground: Theme.neutral600 }
            Item {
                width: 200
                height: 40
                SideTooltip { title: "Ask"; badge: "New"; description: "Questions over your meetings" }
            }
        }

        Row {
            spacing: 24
            Column {
                spacing: 8
                width: 260
                SkeletonBlock { height: 14; radius: 4 }
                SkeletonBlock { width: 180; height: 14; radius: 4 }
                SkeletonBlock { width: 120; height: 40; radius: 8 }
            }

            FloatingSurface {
                radius: 10
                padding: 6
                Column {
                    width: 200
                    MenuRow { width: 200; iconName: "copy"; title: "Copy link" }
                    MenuRow { width: 200; iconName: "download"; title: "Export Markdown"
                        trailing: Component { Keycap { text: "⌘E" } } }
                    MenuRow { width: 200; title: "No icon, a long title that is cut to one line" }
                    MenuRow { width: 200; iconName: "trash"; title: "Delete note"; danger: true }
                }
            }

            Column {
                spacing: 8
                Row {
                    spacing: 8
                    VeskoButton { variant: VeskoButton.Primary; text: "Primary" }
                    VeskoButton { variant: VeskoButton.Secondary; text: "Secondary" }
                    VeskoButton { variant: VeskoButton.Quiet; text: "Quiet" }
                    VeskoButton { variant: VeskoButton.Danger; text: "Danger" }
                    VeskoButton { variant: VeskoButton.Icon; iconName: "x"; width: 28; height: 28; Accessible.name: "Close" }
                }
                Row {
                    spacing: 8
                    VeskoButton { variant: VeskoButton.Primary; text: "Loading"; loading: true }
                    VeskoButton { variant: VeskoButton.Secondary; text: "Disabled"; enabled: false; disabledOpacity: 0.5 }
                    VeskoButton { variant: VeskoButton.Icon; iconName: "search"; width: 38; height: 38; active: true; Accessible.name: "Search" }
                }
                VeskoText { textStyle: VeskoText.DialogTitle; text: "VeskoText: <b>plain</b>, always" }
                VeskoText { textStyle: VeskoText.AlertBody; text: "AlertBody in its colour token" }
                Column {
                    TabularDigitsText { text: "0:11 / 0:20 · 1. 8. 11."; font: Theme.appFont("Satoshi-Bold", 16) }
                    TabularDigitsText { text: "0:48 / 0:20 · 4. 0. 18."; font: Theme.appFont("Satoshi-Bold", 16) }
                }
            }

            ShadowStack {
                width: 180
                height: 90
                layers: [
                    { color: Theme.shadowTint(0x000000, 0.12), radius: 12.5, x: 0, y: 10 },
                    { color: Theme.shadowTint(0x000000, 0.04), radius: 0.5, x: 0, y: 0 }
                ]
                Rectangle {
                    width: 180
                    height: 90
                    radius: 12
                    color: Theme.surfaceRaised
                    Text { textFormat: Text.PlainText; anchors.centerIn: parent; text: "ShadowStack"; font: Theme.appFont("Satoshi-Medium", 13); color: Theme.neutral700 }
                }
            }

            Rectangle {
                width: 220
                height: 130
                clip: true
                color: Theme.paperDeep
                PaperGrain { anchors.fill: parent }
                ModalBackdrop {
                    tint: Theme.overlayTint(0x000000, 0.25)
                    blur: 2
                    padding: 16
                    Rectangle {
                        id: card
                        width: 140
                        height: 60
                        radius: 12
                        color: Theme.surface
                        ModalEntrance { target: card; offsetY: -4; scale: 0.98; duration: 0.15 }
                        Text { textFormat: Text.PlainText; anchors.centerIn: parent; text: "Modal"; font: Theme.appFont("Satoshi-Bold", 14); color: Theme.ink }
                    }
                }
            }
        }
    }
}
