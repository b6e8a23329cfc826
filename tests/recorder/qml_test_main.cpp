#include "create_note_fixture.h"

#include <QDir>
#include <QQmlEngine>
#include <QtQml/qqmlextensionplugin.h>
#include <QtQuickTest>

Q_IMPORT_QML_PLUGIN(Vesko_DesignPlugin)
Q_IMPORT_QML_PLUGIN(Vesko_RecorderPlugin)

class Setup : public QObject
{
    Q_OBJECT
public Q_SLOTS:
    void qmlEngineAvailable(QQmlEngine *engine)
    {
        engine->addImportPath(QStringLiteral("qrc:/"));
        QDir().mkpath(vesko::test::CreateNoteFixture::screenshotDir());
        qmlRegisterType<vesko::test::CreateNoteFixture>("Vesko.RecorderTest", 1, 0,
                                                        "CreateNoteFixture");
    }
};

QUICK_TEST_MAIN_WITH_SETUP(recorder, Setup)

#include "qml_test_main.moc"
