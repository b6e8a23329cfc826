#include "qml_source_rules.h"

#include <QDirIterator>
#include <QFile>

#include <gtest/gtest.h>

namespace vesko::test {
namespace {

struct Case
{
    const char *name;
    const char *source;
    int findings;
};

TEST(PlainTextRule, FlagsTextItemsThatDoNotSayHowTheyRead)
{
    const Case cases[] = {
        { "no format", "Text { text: title }", 1 },
        { "plain", "Text { text: title; textFormat: Text.PlainText }", 0 },
        { "plain on one line", "Text { textFormat: Text.PlainText; text: title }", 0 },
        { "label and text edit", "Column { Label { text: a } TextEdit { text: b } }", 2 },
        { "qualified type", "T.Label { text: a }", 1 },
        { "text area", "TextArea { textFormat: TextEdit.PlainText }", 0 },
        { "a child's format is not the parent's",
          "Text { text: a\n Text { textFormat: Text.PlainText } }", 1 },
        { "a delegate", "ListView { delegate: Text { text: modelData } }", 1 },
        { "an inline component", "Item { component Caption: Text { font.bold: true } }", 1 },
        { "rich without a reason", "Text { textFormat: Text.RichText }", 1 },
        { "rich with a reason inside",
          "Text {\n // Rich text: the links are built in C++ from fixed text\n"
          " textFormat: Text.RichText }",
          0 },
        { "rich with a reason above",
          "// Rich text: the legal phrases are links\nText { textFormat: Text.RichText }", 0 },
        { "a reason needs words", "Text { // Rich text: yes\n textFormat: Text.RichText }", 1 },
        { "auto is not plain", "Text { textFormat: Text.AutoText }", 1 },
        { "words in strings and comments are no items",
          "Item { property string s: \"Text { }\"\n // Text {\n }", 0 },
        { "other types pass", "TextInput { text: a } TextField { text: b } VeskoText { }", 0 },
        { "js blocks are no items", "Item { function f() { if (x) { return Text } } }", 0 },
    };
    for (const Case &c : cases) {
        EXPECT_EQ(plainTextFindings(QString::fromUtf8(c.source)).size(), c.findings) << c.name;
    }
}

TEST(PlainTextRule, NamesTheLineOfTheItem)
{
    const auto findings = plainTextFindings(QStringLiteral("Item {\n\n    Text {\n    }\n}"));
    ASSERT_EQ(findings.size(), 1);
    EXPECT_EQ(findings.first().line, 3);
}

TEST(ColourLiteralRule, FlagsColoursThatAreNoTokens)
{
    const Case cases[] = {
        { "hex string", "Rectangle { color: \"#34D399\" }", 1 },
        { "short and alpha hex",
          "Item { property color a: \"#fff\"; property color b: \"#80ff0000\" }", 2 },
        { "colour name", "Rectangle { color: \"white\" }", 1 },
        { "transparent is no colour", "Rectangle { color: \"transparent\" }", 0 },
        { "rgba", "Rectangle { border.color: Qt.rgba(1, 1, 1, 0.25) }", 1 },
        { "one-off pair", "Rectangle { color: Theme.dynamicHexColor(0x18181B, 0xE6E6E3, 1) }", 1 },
        { "grey and rgb builders",
          "Item { x: Theme.greyColor(1, 0.2); y: Theme.rgbColor(1, 0, 0) }", 2 },
        { "tokens and tints pass",
          "Rectangle { color: Theme.neutral100; border.color: Theme.borderTint(0x000000, 0.06) }",
          0 },
        { "alpha of a token passes", "Rectangle { color: Qt.alpha(Theme.accent, 0.2) }", 0 },
        { "a translated word is text", "Text { text: qsTr(\"Red\") }", 0 },
        { "comments are not read", "Item { // \"#ffffff\" and Qt.rgba(0, 0, 0, 1)\n }", 0 },
        { "a hash in a sentence is text", "Text { text: \"#1 of 3\" }", 0 },
    };
    for (const Case &c : cases) {
        EXPECT_EQ(colourLiteralFindings(QString::fromUtf8(c.source)).size(), c.findings) << c.name;
    }
}

TEST(OtherPlatformRule, FlagsShownTextThatNamesAnotherPlatform)
{
    const Case cases[] = {
        { "its settings app", "Text { text: qsTr(\"Allow it in System Settings.\") }", 1 },
        { "the machine", "return QStringLiteral(\"Check that your Mac has free space\");", 1 },
        { "split over C++ literals",
          "return QStringLiteral(\"Allow it in Privacy \"\n    \"& Security\");", 1 },
        { "a raw string", "const char *s = R\"(Open \"Finder\" and look)\";", 1 },
        { "its keys", "Text { text: \"⌘K\" } Text { text: \"Option-click\" }", 2 },
        { "its menu bar", "Item { Accessible.description: \"from the menu bar\" }", 1 },
        { "its browser", "Text { text: qsTr(\"Open in Safari\") }", 1 },
        { "Linux words pass",
          "Text { text: qsTr(\"Unmute it in the sound settings; Ctrl+K; the system tray\") }", 0 },
        { "words inside other words pass",
          "Item { objectName: \"dockSurface\"; property string id: \"DingTalkMac\" }", 0 },
        { "comments and code are not read",
          "// System Settings on a Mac\nenum Option { NoOptions }; QTextBoundaryFinder f;", 0 },
    };
    for (const Case &c : cases) {
        EXPECT_EQ(otherPlatformWordFindings(QString::fromUtf8(c.source)).size(), c.findings)
            << c.name;
    }
}

// Every file of the source tree with one of the given endings (the application's and the tests').
QStringList sourceFiles(const QStringList &folders,
                        const QStringList &patterns = { QStringLiteral("*.qml") })
{
    QStringList files;
    for (const QString &folder : folders) {
        QDirIterator it(QStringLiteral(VESKO_SOURCE_DIR "/") + folder, patterns, QDir::Files,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            if (!path.contains(QStringLiteral("/node_modules/")))
                files.append(path);
        }
    }
    files.sort();
    return files;
}

QString read(const QString &path)
{
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
    return QString::fromUtf8(file.readAll());
}

std::string report(const QString &path, const QList<QmlFinding> &findings)
{
    std::string text;
    for (const QmlFinding &finding : findings)
        text += QStringLiteral("%1:%2: %3\n")
                    .arg(path)
                    .arg(finding.line)
                    .arg(finding.message)
                    .toStdString();
    return text;
}

TEST(QmlTree, EveryTextItemSaysHowItReads)
{
    const QStringList files
        = sourceFiles({ QStringLiteral("src"), QStringLiteral("tests"), QStringLiteral("tools") });
    ASSERT_GT(files.size(), 40) << "the QML files were not found under " VESKO_SOURCE_DIR;
    for (const QString &path : files) {
        const auto findings = plainTextFindings(read(path));
        EXPECT_TRUE(findings.isEmpty()) << report(path, findings);
    }
}

TEST(QmlTree, ViewsTakeTheirColoursFromTheTokens)
{
    const QStringList files = sourceFiles({ QStringLiteral("src") });
    ASSERT_GT(files.size(), 40);
    int checked = 0;
    for (const QString &path : files) {
        if (path.contains(QStringLiteral("/src/design/")))
            continue;
        ++checked;
        const auto findings = colourLiteralFindings(read(path));
        EXPECT_TRUE(findings.isEmpty()) << report(path, findings);
    }
    EXPECT_GT(checked, 20);
}

// What the application and the development service show names no other platform. The meeting-app
// table keeps the identifiers and names of the apps it recognises as they are: they name apps,
// not this desktop, and a Linux session never runs those of another platform.
TEST(SourceTree, ShownTextNamesNoOtherPlatform)
{
    const std::pair<QString, QStringList> allowed[] = {
        { QStringLiteral("/src/recording/meeting_app.cpp"),
          { QStringLiteral("Safari"), QStringLiteral("FaceTime") } },
    };
    const QStringList files
        = sourceFiles({ QStringLiteral("src"), QStringLiteral("tools/devservice") },
                      { QStringLiteral("*.qml"), QStringLiteral("*.js"), QStringLiteral("*.cpp"),
                        QStringLiteral("*.h"), QStringLiteral("*.json") });
    ASSERT_GT(files.size(), 200) << "the sources were not found under " VESKO_SOURCE_DIR;
    for (const QString &path : files) {
        auto findings = otherPlatformWordFindings(read(path));
        for (const auto &[end, allowedWords] : allowed) {
            if (!path.endsWith(end))
                continue;
            const QStringList &words = allowedWords;
            findings.removeIf([&](const QmlFinding &finding) {
                return std::any_of(words.begin(), words.end(), [&](const QString &word) {
                    return finding.message.startsWith(u'"' + word + u'"');
                });
            });
        }
        EXPECT_TRUE(findings.isEmpty()) << report(path, findings);
    }
}

} // namespace
} // namespace vesko::test
