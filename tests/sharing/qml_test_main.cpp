/*
 * Runs the Qt Quick tests of the sharing views, with the QML modules linked in statically and the
 * fixture type registered on each engine before its test file loads.
 */
#include "share_fixture.h"

#include <QQmlEngine>
#include <QtQml/qqmlextensionplugin.h>
#include <QtQuickTest>

Q_IMPORT_QML_PLUGIN(Vesko_DesignPlugin)
Q_IMPORT_QML_PLUGIN(Vesko_SharingPlugin)
Q_IMPORT_QML_PLUGIN(Vesko_StorePlugin)

class Setup : public QObject
{
    Q_OBJECT
public Q_SLOTS:
    void qmlEngineAvailable(QQmlEngine *engine)
    {
        engine->addImportPath(QStringLiteral("qrc:/"));
        qmlRegisterType<vesko::test::ShareFixture>("Vesko.SharingTest", 1, 0, "ShareFixture");
    }
};

QUICK_TEST_MAIN_WITH_SETUP(sharing, Setup)

#include "qml_test_main.moc"
