#include "fixtures/workspace_fixture.h"
#include "quick/sign_in_testbed.h"

#include <QQmlEngine>
#include <QStandardPaths>
#include <QtQml/qqmlextensionplugin.h>
#include <QtQuickTest>

Q_IMPORT_QML_PLUGIN(Vesko_ActionItemsPlugin)
Q_IMPORT_QML_PLUGIN(Vesko_AppPlugin)
Q_IMPORT_QML_PLUGIN(Vesko_ActPlugin)
Q_IMPORT_QML_PLUGIN(Vesko_AskPlugin)
Q_IMPORT_QML_PLUGIN(Vesko_Ask_WidgetsPlugin)
Q_IMPORT_QML_PLUGIN(Vesko_ConnectionsPlugin)
Q_IMPORT_QML_PLUGIN(Vesko_DesignPlugin)
Q_IMPORT_QML_PLUGIN(Vesko_DictationPlugin)
Q_IMPORT_QML_PLUGIN(Vesko_NotesPlugin)
Q_IMPORT_QML_PLUGIN(Vesko_RecorderPlugin)
Q_IMPORT_QML_PLUGIN(Vesko_SettingsPlugin)
Q_IMPORT_QML_PLUGIN(Vesko_SharingPlugin)
Q_IMPORT_QML_PLUGIN(Vesko_SignInPlugin)
Q_IMPORT_QML_PLUGIN(Vesko_StorePlugin)
Q_IMPORT_QML_PLUGIN(Vesko_TemplatesPlugin)
Q_IMPORT_QML_PLUGIN(Vesko_TranscriptPlugin)
Q_IMPORT_QML_PLUGIN(Vesko_UpdatePlugin)

// Each test case makes its own fixtures: a WorkspaceFixture (a real workspace store over a
// loopback fake service, on a clock the test moves) and, for the root view, a SignInFixture (a
// real authentication store over another).
class Setup : public QObject
{
    Q_OBJECT
public Q_SLOTS:
    void applicationAvailable() { QStandardPaths::setTestModeEnabled(true); }

    void qmlEngineAvailable(QQmlEngine *engine)
    {
        engine->addImportPath(QStringLiteral("qrc:/"));
        qmlRegisterType<vesko::test::WorkspaceFixture>("AppTestFixture", 1, 0, "WorkspaceFixture");
        qmlRegisterType<vesko::test::SignInTestbed>("AppTestFixture", 1, 0, "SignInFixture");
    }
};

QUICK_TEST_MAIN_WITH_SETUP(app, Setup)

#include "qml_test_main.moc"
