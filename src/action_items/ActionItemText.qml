import QtQuick
import Vesko.Design

// An item's text, wrapped onto as many lines as it needs; grey and struck through once done.
Text {
    id: root

    required property bool isDone

    textFormat: Text.PlainText
    wrapMode: Text.Wrap
    lineHeightMode: Text.FixedHeight
    lineHeight: Math.round(fontMetrics.height + 4.2)
    font: {
        const face = Theme.variableFont("Inter-Regular", 14, 450, 14);
        face.letterSpacing = -0.084;
        face.strikeout = root.isDone;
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

    FontMetrics {
        id: fontMetrics
        font: Theme.variableFont("Inter-Regular", 14, 450, 14)
    }
}
