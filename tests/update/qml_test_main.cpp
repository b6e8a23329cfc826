#include "update_fixtures.h"

#include <QDesktopServices>
#include <QLocale>
#include <QQmlEngine>
#include <QStandardPaths>
#include <QtQml/qqmlextensionplugin.h>
#include <QtQuickTest>

Q_IMPORT_QML_PLUGIN(Vesko_DesignPlugin)
Q_IMPORT_QML_PLUGIN(Vesko_SettingsPlugin)
Q_IMPORT_QML_PLUGIN(Vesko_UpdatePlugin)

// Each case makes its own UpdaterFixture (a software updater over an engine the test drives, on
// a clock it moves) or UpdateWindowFixture (the engine's window model in a chosen phase). Links
// the views open are recorded in OpenedLinks instead of reaching a browser.
class Setup : public QObject
{
    Q_OBJECT
public Q_SLOTS:
    void applicationAvailable()
    {
        QStandardPaths::setTestModeEnabled(true);
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        for (const char *scheme : { "https", "http", "file" })
            QDesktopServices::setUrlHandler(scheme, &m_links, "open");
    }

    void cleanupTestCase()
    {
        for (const char *scheme : { "https", "http", "file" })
            QDesktopServices::unsetUrlHandler(scheme);
    }

    void qmlEngineAvailable(QQmlEngine *engine)
    {
        engine->addImportPath(QStringLiteral("qrc:/"));
        qmlRegisterType<vesko::test::UpdaterFixture>("UpdateTestFixture", 1, 0, "UpdaterFixture");
        qmlRegisterType<vesko::test::UpdateWindowFixture>("UpdateTestFixture", 1, 0,
                                                          "UpdateWindowFixture");
        qmlRegisterSingletonInstance("UpdateTestFixture", 1, 0, "OpenedLinks", &m_links);
    }

private:
    vesko::test::OpenedLinks m_links;
};

QUICK_TEST_MAIN_WITH_SETUP(update, Setup)

#include "qml_test_main.moc"
