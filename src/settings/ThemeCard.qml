import QtQuick
import Vesko.Design

// One theme to choose (136 wide): its miniature window and its name, "✓ " and bold while chosen.
// The chosen card keeps its fill under the pointer; another one takes a faint fill there.
HoverButton {
    id: root

    required property string theme
    required property string themeName
    property bool isSelected: false

    radius: 14
    Accessible.name: root.themeName + " theme"
    Accessible.selected: root.isSelected
    Accessible.checkable: true
    Accessible.checked: root.isSelected

    Rectangle {
        width: 136
        height: column.implicitHeight + 18
        radius: 14
        color: root.isSelected ? Theme.token("settingsThemeCardSelected")
             : root.lit ? Theme.surfaceMuted : Qt.alpha(Theme.surfaceMuted, 0)

        Behavior on color { ColorAnimation { duration: Theme.quickEaseDuration; easing.type: Easing.Bezier; easing.bezierCurve: Theme.quickEaseCurve } }

        Column {
            id: column
            x: 10
            y: 8
            width: 116

            ThemeViewport {
                theme: root.theme
            }

            SettingsLabel {
                objectName: "themeName"
                width: parent.width
                topPadding: 8 + lineExtra / 2
                horizontalAlignment: Text.AlignHCenter
                text: root.isSelected ? "✓ " + root.themeName : root.themeName
                face: root.isSelected ? "Satoshi-Bold" : "Satoshi-Medium"
                size: 13
                lineMultiple: 1.6
                color: root.isSelected ? Theme.neutral900 : Theme.neutral600
                Accessible.ignored: true
            }
        }
    }
}
