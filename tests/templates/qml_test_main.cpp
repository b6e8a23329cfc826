#include "gallery_fixture.h"

#include <QQmlEngine>
#include <QtQml/qqmlextensionplugin.h>
#include <QtQuickTest>

Q_IMPORT_QML_PLUGIN(Vesko_DesignPlugin)
Q_IMPORT_QML_PLUGIN(Vesko_StorePlugin)
Q_IMPORT_QML_PLUGIN(Vesko_TemplatesPlugin)

class Setup : public QObject
{
    Q_OBJECT
public Q_SLOTS:
    void qmlEngineAvailable(QQmlEngine *engine)
    {
        engine->addImportPath(QStringLiteral("qrc:/"));
        qmlRegisterType<vesko::test::GalleryFixture>("Vesko.TemplatesTest", 1, 0, "GalleryFixture");
    }
};

QUICK_TEST_MAIN_WITH_SETUP(templates, Setup)

#include "qml_test_main.moc"
