import QtQuick
import Vesko.Design

// One tab of the collapsed strip: a row of the sidebar's tabs model; a click asks for the tab
// through `clicked`.
StripButton {
    id: root

    required property string tab
    required property string stripIconName
    required property bool stripRoundCaps
    required property string stripLabel
    required tooltipTitle
    required tooltipBadge
    required tooltipDescription
    required active

    iconName: root.stripIconName
    roundCaps: root.stripRoundCaps
    Accessible.name: root.stripLabel
}
