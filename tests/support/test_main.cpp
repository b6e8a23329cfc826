#include <gtest/gtest.h>

#ifdef VESKO_TEST_GUI
#include <QGuiApplication>
using TestApplication = QGuiApplication;
#else
#include <QCoreApplication>
using TestApplication = QCoreApplication;
#endif

#include <QStandardPaths>

int main(int argc, char **argv)
{
    // Tests never read or write the user's own settings, caches or keychain folders.
    QStandardPaths::setTestModeEnabled(true);
    TestApplication app(argc, argv);
    TestApplication::setOrganizationName(QStringLiteral("Tarnwick"));
    TestApplication::setApplicationName(QStringLiteral("vesko-tests"));
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
