/*
 * Runs the Qt Quick tests for connections, with a setup object that prepares the QML engine.
 */
#include "connectors_fixture.h"

#include <QDir>
#include <QQmlEngine>
#include <QtQml/qqmlextensionplugin.h>
#include <QtQuickTest>

// Static QML plugins must be imported by name to be linked in.
Q_IMPORT_QML_PLUGIN(Vesko_ConnectionsPlugin)
Q_IMPORT_QML_PLUGIN(Vesko_DesignPlugin)
Q_IMPORT_QML_PLUGIN(Vesko_SettingsPlugin)
Q_IMPORT_QML_PLUGIN(Vesko_StorePlugin)

class Setup : public QObject
{
    Q_OBJECT
public Q_SLOTS:
    void qmlEngineAvailable(QQmlEngine *engine)
    {
        engine->addImportPath(QStringLiteral("qrc:/"));
        QDir().mkpath(vesko::test::ConnectorsFixture::screenshotDir());
        // Registered from C++ so that the QML tests can create the fixture.
        qmlRegisterType<vesko::test::ConnectorsFixture>("Vesko.ConnectionsTest", 1, 0,
                                                        "ConnectorsFixture");
    }
};

QUICK_TEST_MAIN_WITH_SETUP(connections, Setup)

#include "qml_test_main.moc"
