import QtQuick
import QtQuick.Templates as T
import Vesko.Design

// The kit's one button, on Qt Quick's button template: a click, Space or Return (once it has the
// keyboard focus, which Tab gives and a click does not take) and a screen reader's press all
// emit `clicked`; a disabled button does none of it. It reads as a button named by its text, or
// by the `Accessible.name` an icon-only button sets.
//
// `variant` picks the look of a kind of button: Primary (the one dark call to action), Secondary
// (a quiet filled button beside it), Quiet (text that takes a tint under the pointer), Icon (a
// square with an icon) and Danger (a destructive confirmation). Each look is made of the colour
// and shape properties below, which a screen may set for a palette of its own (the sign-in
// screens do). A focus ring shows only while the keyboard has brought the focus here.
T.AbstractButton {
    id: root

    enum Variant {
        Primary,
        Secondary,
        Quiet,
        Icon,
        Danger
    }

    property int variant: VeskoButton.Secondary
    // A view before the icon and the text (a brand mark), or null.
    property Component leading: null
    // An icon before the text (or alone, for Icon).
    property string iconName
    property real iconSize: 14
    property real iconLineWidth: 2
    property bool roundCaps: true
    property int textStyle: root.variant === VeskoButton.Primary ? VeskoText.SmallButton
                          : root.variant === VeskoButton.Quiet ? VeskoText.SmallButtonQuiet
                          : VeskoText.ButtonLabel
    property bool underline: false
    // A spinner before the text while the button's request runs; it stays clickable unless
    // disabled.
    property bool loading: false
    // The selected look (a tab on screen).
    property bool active: false
    // Raises the button above its neighbours (z 100), for a menu drawn beside it.
    property bool raised: false
    // A tooltip beside the button while the pointer is over it (none without a title).
    property string tooltipTitle
    property string tooltipBadge
    property string tooltipDescription
    property bool tooltipEnabled: true

    property real radius: root.variant === VeskoButton.Primary || root.variant === VeskoButton.Quiet ? 8 : 6
    property color fill: {
        switch (root.variant) {
        case VeskoButton.Primary: return Theme.neutral900
        case VeskoButton.Secondary: return Theme.neutral100
        case VeskoButton.Danger: return Theme.danger
        default: return "transparent"
        }
    }
    property color hoverFill: {
        switch (root.variant) {
        case VeskoButton.Primary: return Theme.inkAbsolute
        case VeskoButton.Secondary: return Theme.neutral200
        case VeskoButton.Danger: return Theme.dangerStrong
        default: return Theme.borderTint(0x000000, 0.05)
        }
    }
    property color pressedFill: root.hoverFill
    property color activeFill: Theme.neutral200
    property color ink: {
        switch (root.variant) {
        case VeskoButton.Primary: return Theme.onInk
        case VeskoButton.Secondary: return Theme.neutral700
        case VeskoButton.Danger: return Theme.white
        default: return Theme.neutral500
        }
    }
    property color hoverInk: {
        switch (root.variant) {
        case VeskoButton.Primary: return Theme.onInk
        case VeskoButton.Danger: return Theme.white
        default: return Theme.neutral900
        }
    }
    property color activeInk: Theme.ink
    property color borderColor: "transparent"
    property color hoverBorderColor: root.borderColor
    property real borderWidth: 1
    // A disabled button dims as a whole, or only its face.
    property real disabledOpacity: 1
    property real disabledFaceOpacity: 1
    // How far the face moves down, and how much it shrinks, while pressed.
    property real pressOffset: 0
    property real pressScale: 1
    // The corner radius of the focus ring's line, by default the button's corners followed out to it.
    property real focusRingRadius: root.radius + root.focusRingGap
    property color focusRingColor: Theme.accent
    // The focus ring runs this far outside the button's edge.
    property real focusRingGap: 3
    // Letter spacing of the label, in points, for a look that asks for it; NaN keeps the style's.
    property real tracking: NaN

    // The pointer is over the button and it can act: what the looks follow.
    readonly property bool lit: root.hovered && root.enabled
    readonly property color currentFill: root.active ? root.activeFill
                                       : root.down && root.enabled ? root.pressedFill
                                       : root.lit ? root.hoverFill : root.fill
    readonly property color currentInk: root.active ? root.activeInk : root.lit ? root.hoverInk : root.ink

    focusPolicy: Qt.TabFocus
    hoverEnabled: true
    spacing: 8
    leftPadding: root.variant === VeskoButton.Icon ? 0 : 14
    rightPadding: root.leftPadding
    topPadding: root.variant === VeskoButton.Icon ? 0 : 7
    bottomPadding: root.topPadding
    down: root.pressed || priv.keyDown
    opacity: root.enabled ? 1 : root.disabledOpacity
    z: root.raised || tooltip.item && tooltip.item.hovered ? 100 : 0

    implicitWidth: Math.max(implicitBackgroundWidth + leftInset + rightInset,
                            implicitContentWidth + leftPadding + rightPadding)
    implicitHeight: Math.max(implicitBackgroundHeight + topInset + bottomInset,
                             implicitContentHeight + topPadding + bottomPadding)

    Accessible.role: Accessible.Button
    Accessible.name: root.text
    Accessible.description: root.loading ? qsTr("In progress") : ""
    Accessible.selected: root.active
    // A screen reader's press (and a test's) acts as a click.
    Accessible.onPressAction: {
        if (root.enabled)
            root.clicked()
    }

    // Space is the template's; Return and Enter press the button the same way.
    Keys.onPressed: event => {
        if ((event.key === Qt.Key_Return || event.key === Qt.Key_Enter) && !event.isAutoRepeat
                && root.enabled) {
            priv.keyDown = true
            event.accepted = true
        }
    }
    Keys.onReleased: event => {
        if ((event.key === Qt.Key_Return || event.key === Qt.Key_Enter) && priv.keyDown) {
            priv.keyDown = false
            event.accepted = true
            if (root.enabled)
                root.clicked()
        }
    }
    onActiveFocusChanged: if (!root.activeFocus) priv.keyDown = false

    QtObject {
        id: priv

        property bool keyDown: false
        readonly property real shift: root.down && root.enabled ? root.pressOffset : 0
        readonly property real shrink: root.down && root.enabled ? root.pressScale : 1
    }

    Loader {
        id: tooltip
        anchors.fill: parent
        active: root.tooltipTitle !== ""
        sourceComponent: SideTooltipModifier {
            title: root.tooltipTitle
            badge: root.tooltipBadge
            description: root.tooltipDescription
            tooltipEnabled: root.tooltipEnabled
        }
    }

    contentItem: Item {
        implicitWidth: label.implicitWidth
        implicitHeight: label.implicitHeight

        Row {
            id: label

            anchors.centerIn: parent
            anchors.verticalCenterOffset: priv.shift
            spacing: root.spacing
            scale: priv.shrink

            Loader {
                anchors.verticalCenter: parent.verticalCenter
                active: root.leading !== null
                visible: active
                sourceComponent: root.leading
            }

            RingSpinner {
                objectName: "spinner"
                anchors.verticalCenter: parent.verticalCenter
                visible: root.loading
                size: 14
                lineWidth: 2
                arc: root.currentInk
                track: Qt.alpha(root.currentInk, 0.25)
                Accessible.ignored: true
            }

            VeskoIcon {
                objectName: "icon"
                anchors.verticalCenter: parent.verticalCenter
                visible: root.iconName !== ""
                name: root.iconName
                size: root.iconSize
                lineWidth: root.iconLineWidth
                roundCaps: root.roundCaps
                color: root.currentInk
            }

            VeskoText {
                objectName: "label"
                anchors.verticalCenter: parent.verticalCenter
                visible: root.text !== ""
                text: root.text
                textStyle: root.textStyle
                color: root.currentInk
                underline: root.underline
                tracking: root.tracking
                Accessible.ignored: true
            }
        }
    }

    background: Rectangle {
        objectName: "face"
        transform: Translate { y: priv.shift }
        radius: root.radius
        color: root.currentFill
        border.width: root.borderWidth
        border.color: root.lit ? root.hoverBorderColor : root.borderColor
        scale: priv.shrink
        opacity: root.enabled ? 1 : root.disabledFaceOpacity
    }

    // Outside the face, so that a button with a face of its own keeps it. The ring's stroke is
    // centred on the line `focusRingGap` outside the edge, and goes down with the face when pressed.
    Rectangle {
        objectName: "focusRing"
        anchors.fill: parent
        anchors.margins: -root.focusRingGap - border.width / 2
        radius: root.focusRingRadius + border.width / 2
        transform: Translate { y: priv.shift }
        visible: root.visualFocus
        color: "transparent"
        border.width: 2
        border.color: root.focusRingColor
    }
}
