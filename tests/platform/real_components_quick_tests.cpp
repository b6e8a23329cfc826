#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QQuickItem>
#include <QQuickView>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Renders one coloured rectangle on whatever platform the test runs on and reads a pixel back.
QImage renderRectangle(QTemporaryDir &dir)
{
    const QString path = dir.filePath(QStringLiteral("Probe.qml"));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return {};
    file.write("import QtQuick\n"
               "Rectangle { width: 120; height: 80; color: \"#3366cc\"\n"
               "  Rectangle { x: 0; y: 0; width: 20; height: 20; color: \"#ff0000\" } }\n");
    file.close();

    QQuickView view;
    view.setSource(QUrl::fromLocalFile(path));
    if (view.status() != QQuickView::Ready || !view.rootObject())
        return {};
    view.show();
    if (!QTest::qWaitForWindowExposed(&view))
        return {};
    return view.grabWindow();
}

} // namespace

TEST(QuickRendering, RendersAViewOnThePlatformUnderTest)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());

    const QImage image = renderRectangle(dir);

    ASSERT_FALSE(image.isNull()) << "platform " << qPrintable(QGuiApplication::platformName());
    EXPECT_EQ(image.pixelColor(60, 60), QColor(QStringLiteral("#3366cc")));
    EXPECT_EQ(image.pixelColor(5, 5), QColor(QStringLiteral("#ff0000")));
}

TEST(QuickRendering, RunsOnTheExpectedPlatform)
{
    // The test environment asks for the platform through QT_QPA_PLATFORM; make sure it was
    // honoured, so a test labelled for the X display really ran on one.
    const QByteArray wanted = qgetenv("QT_QPA_PLATFORM");
    if (wanted.isEmpty())
        GTEST_SKIP() << "QT_QPA_PLATFORM is not set";
    EXPECT_EQ(QGuiApplication::platformName(), QString::fromLatin1(wanted));
}
