import QtQuick
import Vesko.Design

// An item's text, wrapped onto as many lines as it needs; grey once done, and struck through by
// a line of its own colour that fades in and out with the done state. Qt's strikeout takes the
// text's colour, so each laid-out line gets a drawn stroke from its start to its end.
Text {
    id: root

    required property bool isDone
    // What a laid-out line's stroke spans: one natural width per line, first line first.
    property var lineWidths: []
    property color strikeColor: root.isDone ? Theme.token("hubStrike")
                                            : Qt.alpha(Theme.token("hubStrike"), 0)

    textFormat: Text.PlainText
    wrapMode: Text.Wrap
    lineHeightMode: Text.FixedHeight
    lineHeight: Math.round(fontMetrics.height + 4.2)
    font: {
        const face = Theme.variableFont("Inter-Regular", 14, 450, 14);
        face.letterSpacing = -0.084;
        return face;
    }
    color: root.isDone ? Theme.neutral400 : Theme.neutral900

    Behavior on color {
        enabled: !Theme.reduceMotion
        ColorAnimation {
            duration: 240
            easing.type: Easing.Bezier
            easing.bezierCurve: Theme.quickEaseCurve
        }
    }
    Behavior on strikeColor {
        enabled: !Theme.reduceMotion
        ColorAnimation {
            duration: 240
            easing.type: Easing.Bezier
            easing.bezierCurve: Theme.quickEaseCurve
        }
    }

    QtObject {
        id: priv
        property var widths: []
    }

    onLineLaidOut: line => {
        if (line.number === 0)
            priv.widths = [];
        priv.widths.push(line.implicitWidth);
        if (line.isLast)
            root.lineWidths = priv.widths.slice();
    }

    Repeater {
        model: root.lineWidths.length

        Rectangle {
            required property int index

            objectName: "strikeLine"
            x: root.leftPadding
            y: Math.round(root.baselineOffset + index * root.lineHeight - fontMetrics.strikeOutPosition
                          - height / 2)
            width: root.lineWidths[index] || 0
            height: Math.max(1, fontMetrics.lineWidth)
            color: root.strikeColor
            visible: root.strikeColor.a > 0
        }
    }

    FontMetrics {
        id: fontMetrics
        font: root.font
    }
}
