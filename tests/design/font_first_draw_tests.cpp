// Every face the kit names, drawn for the first time in a window that already shows text, with the
// scene graph rendering on a thread of its own as in the application. A program of its own, so that
// no earlier test has drawn any of the faces before.
#include "design/font_cache.h"

#include <gtest/gtest.h>

#include <QDirIterator>
#include <QFontInfo>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

#include <memory>
#include <vector>

using namespace vesko;

namespace {

struct KitFace
{
    QString name; // as views ask for it: "Satoshi-Medium", "Inter-Regular"
    int weight;
    std::optional<double> opticalSize;
    bool italic;
    QString family; // of the cut instance that draws it
};

std::vector<KitFace> kitFaces()
{
    std::vector<KitFace> faces;
    const auto add
        = [&](const char *name, std::initializer_list<int> weights,
              std::optional<double> opticalSize, const char *family, bool italic = false) {
              for (int weight : weights)
                  faces.push_back({ QString::fromLatin1(name), weight, opticalSize, italic,
                                    QString::fromLatin1(family) });
          };
    add("Satoshi-Regular", { 400 }, {}, "DM Sans 14pt");
    add("Satoshi-Medium", { 500 }, {}, "DM Sans 14pt");
    add("Satoshi-Bold", { 700 }, {}, "DM Sans 14pt");
    add("SpaceMono-Regular", { 400 }, {}, "Space Mono");
    add("Inter-Regular", { 400, 450, 480, 500, 550, 600, 650, 700 }, 14.0, "Inter 14pt");
    add("Inter-Regular", { 400, 450, 500, 550, 600, 650, 700 }, 16.0, "Inter 16pt");
    add("Inter-Regular", { 400, 500, 600, 700 }, 26.0, "Inter 26pt");
    add("PlusJakartaSans-Regular", { 400, 450, 500, 550, 600, 620, 640, 650, 700 }, {},
        "Plus Jakarta Sans");
    add("Newsreader16pt-Regular", { 400, 500, 600 }, 16.0, "Newsreader 16pt");
    // The italic cuts, reached as the chat's Markdown writer reaches them: from the upright font.
    add("Inter-Regular", { 400, 600 }, 14.0, "Inter 14pt", true);
    add("Satoshi-Medium", { 500 }, {}, "DM Sans 14pt", true);
    add("Satoshi-Bold", { 700 }, {}, "DM Sans 14pt", true);
    return faces;
}

QFont kitFont(const KitFace &face, double size)
{
    const QFont upright = resolveFixedFace(face.name)
        ? appFont(face.name, size)
        : variableFont(face.name, size, face.weight, face.opticalSize);
    return face.italic ? italicFont(upright) : upright;
}

QString describe(const KitFace &face)
{
    return face.family + QLatin1Char(' ') + QString::number(face.weight)
        + (face.italic ? QStringLiteral(" italic") : QString());
}

// A line that stays on screen throughout, and two lines that take the faces drawn for the first
// time.
const QByteArray kWindowQml = R"(
import QtQuick
Column {
    width: 640
    Text {
        objectName: "steady"
        width: parent.width
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
        text: "Weekly planning. Decisions: ship the import on Friday; the sidebar keeps its order."
    }
    Text {
        objectName: "first"
        textFormat: Text.PlainText
        text: "The quick brown fox jumps over the lazy dog 0123456789"
    }
    Text {
        objectName: "second"
        textFormat: Text.PlainText
        text: "Sphinx of black quartz, judge my vow"
    }
}
)";

class FontFirstDraw : public ::testing::Test
{
protected:
    void SetUp() override
    {
        QQmlComponent component(&m_engine);
        component.setData(kWindowQml, QUrl());
        m_root.reset(qobject_cast<QQuickItem *>(component.create()));
        ASSERT_TRUE(m_root) << qPrintable(component.errorString());
        m_root->setParentItem(m_window.contentItem());
        m_steady = m_root->findChild<QQuickItem *>(QStringLiteral("steady"));
        m_first = m_root->findChild<QQuickItem *>(QStringLiteral("first"));
        m_second = m_root->findChild<QQuickItem *>(QStringLiteral("second"));
        ASSERT_TRUE(m_steady && m_first && m_second);
        m_steady->setProperty("font", m_steadyFont);
        m_window.resize(640, 200);
        m_window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&m_window));
        render();
    }

    // Polishes on the GUI thread, syncs the scene graph on the render thread (which builds the
    // nodes of the text that changed, measuring its font there) and renders one frame.
    void render() { m_window.grabWindow(); }

    // The font cache hands the same font to every item and model that asks for it: measuring it
    // here is measuring the font the steady line is drawn in.
    QString measuredSteadyFamily() const { return QFontInfo(m_steadyFont).family(); }

    const QFont m_steadyFont = appFont(QStringLiteral("Satoshi-Regular"), 14);
    QQmlEngine m_engine;
    QQuickWindow m_window;
    std::unique_ptr<QQuickItem> m_root;
    QQuickItem *m_steady = nullptr;
    QQuickItem *m_first = nullptr;
    QQuickItem *m_second = nullptr;
};

TEST(FontFirstDrawFaces, TheKitNamesEveryBundledFile)
{
    QStringList named;
    for (const KitFace &face : kitFaces())
        named.append(bundledFontFile(face.family, face.weight, face.italic));
    QStringList bundled;
    QDirIterator files(QStringLiteral(":/vesko/fonts"), { QStringLiteral("*.ttf") }, QDir::Files);
    while (files.hasNext())
        bundled.append(files.next());
    named.sort();
    bundled.sort();
    EXPECT_EQ(named, bundled);
}

// Two faces come new in each frame, as one piece of a streamed answer can bring bold and emphasis
// at once, and the text on screen is measured between them, as models measure the text they lay
// out; then the frame draws both beside the steady line, which changed too.
TEST_F(FontFirstDraw, EveryFaceDrawsWhileOtherTextIsOnScreen)
{
    const std::vector<KitFace> faces = kitFaces();
    for (std::size_t i = 0; i < faces.size(); i += 2) {
        const KitFace &a = faces[i];
        const KitFace &b = faces[std::min(i + 1, faces.size() - 1)];
        measuredSteadyFamily();
        const QFont fontA = kitFont(a, 13 + double(i % 4));
        measuredSteadyFamily();
        const QFont fontB = kitFont(b, 12);
        m_first->setProperty("font", fontA);
        m_second->setProperty("font", fontB);
        m_steady->setProperty("text", QStringLiteral("Planning notes, part %1").arg(i / 2 + 1));
        render();

        EXPECT_EQ(measuredSteadyFamily(), "DM Sans 14pt") << "after " << qPrintable(describe(a));
        for (const auto &[face, font] : { std::pair { a, fontA }, std::pair { b, fontB } }) {
            const QFontInfo drawn(font);
            EXPECT_EQ(drawn.family(), face.family) << qPrintable(describe(face));
            EXPECT_NEAR(drawn.weight(), face.weight, 10) << qPrintable(describe(face));
            EXPECT_EQ(drawn.italic(), face.italic) << qPrintable(describe(face));
        }
    }
}

} // namespace
