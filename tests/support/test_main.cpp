#include <gtest/gtest.h>

#if defined(VESKO_TEST_WIDGETS)
#include <QApplication>
using TestApplication = QApplication;
#elif defined(VESKO_TEST_GUI)
#include <QGuiApplication>
using TestApplication = QGuiApplication;
#else
#include <QCoreApplication>
using TestApplication = QCoreApplication;
#endif

#include <QDeadlineTimer>
#include <QStandardPaths>

namespace {

// The application's event loop runs until it quits; a test program's runs only inside the
// tests' waits. What the last tests left under way when their fixtures went (a refused
// connection's error, a socket's deferred delete, and the coroutine either resumes) gets a short
// loop here, so that it ends, as it would in the application, before the leak check at exit.
void finishWhatTheTestsLeft()
{
    QDeadlineTimer deadline(250);
    while (!deadline.hasExpired()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 25);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

} // namespace

int main(int argc, char **argv)
{
    // Tests never read or write the user's own settings, caches or keychain folders.
    QStandardPaths::setTestModeEnabled(true);
    TestApplication app(argc, argv);
    TestApplication::setOrganizationName(QStringLiteral("Tarnwick"));
    TestApplication::setApplicationName(QStringLiteral("vesko-tests"));
    ::testing::InitGoogleTest(&argc, argv);
    const int result = RUN_ALL_TESTS();
    finishWhatTheTestsLeft();
    return result;
}
