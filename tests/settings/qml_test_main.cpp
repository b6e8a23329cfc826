#include "settings_fixture.h"
#include "update_fixtures.h"

#include <QDir>
#include <QQmlEngine>
#include <QtQml/qqmlextensionplugin.h>
#include <QtQuickTest>

Q_IMPORT_QML_PLUGIN(Vesko_ConnectionsPlugin)
Q_IMPORT_QML_PLUGIN(Vesko_DesignPlugin)
Q_IMPORT_QML_PLUGIN(Vesko_SettingsPlugin)
Q_IMPORT_QML_PLUGIN(Vesko_StorePlugin)
Q_IMPORT_QML_PLUGIN(Vesko_UpdatePlugin)

class Setup : public QObject
{
    Q_OBJECT
public Q_SLOTS:
    void qmlEngineAvailable(QQmlEngine *engine)
    {
        engine->addImportPath(QStringLiteral("qrc:/"));
        QDir().mkpath(vesko::test::SettingsFixture::screenshotDir());
        qmlRegisterType<vesko::test::SettingsFixture>("Vesko.SettingsTest", 1, 0,
                                                      "SettingsFixture");
        qmlRegisterType<vesko::test::UpdaterFixture>("Vesko.SettingsTest", 1, 0, "UpdaterFixture");
    }
};

QUICK_TEST_MAIN_WITH_SETUP(settings, Setup)

#include "qml_test_main.moc"
