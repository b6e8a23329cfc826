#pragma once

#include <QList>
#include <QString>

namespace vesko::test {

// A rule broken at a line of a QML file (lines count from 1).
struct QmlFinding
{
    int line = 0;
    QString message;
};

// Text items that do not say how they read their text: every `Text`, `Label`, `TextEdit` and
// `TextArea` (Qt Quick's default, AutoText, renders anything that looks like HTML and fetches its
// images) must set `textFormat`. `Text.PlainText` needs no more; any other format needs a comment
// that starts with "Rich text:" and says why, in the item's body or on the lines just above it.
// (`TextInput` and `TextField` have no format: they always show plain text.)
QList<QmlFinding> plainTextFindings(const QString &source);

// Colours written out instead of taken from the design system's tokens: hex strings such as
// "#34D399", colour names such as "white" (not "transparent"), Qt.rgba/hsla/hsva/color, and the
// one-off builders dynamicHexColor, rgbColor and greyColor. The tints (borderTint, shadowTint,
// overlayTint, veilTint) and Qt.alpha of a token stay allowed.
QList<QmlFinding> colourLiteralFindings(const QString &source);

// Text that names another desktop platform where a Linux user reads it: its settings app and
// panes, its file manager, menu bar, dock and keychain, its own apps, its modifier keys. Read in
// the string literals of a QML or C++ source (adjacent C++ literals taken as one, as the compiler
// does); comments and code are not read.
QList<QmlFinding> otherPlatformWordFindings(const QString &source);

} // namespace vesko::test
