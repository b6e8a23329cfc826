#include "hub_qml_fixture.h"

#include <QDir>
#include <QQmlEngine>
#include <QtQml/qqmlextensionplugin.h>
#include <QtQuickTest>

#include <memory>

Q_IMPORT_QML_PLUGIN(Vesko_ActionItemsPlugin)
Q_IMPORT_QML_PLUGIN(Vesko_DesignPlugin)
Q_IMPORT_QML_PLUGIN(Vesko_StorePlugin)

class Setup : public QObject
{
    Q_OBJECT
public Q_SLOTS:
    void qmlEngineAvailable(QQmlEngine *engine)
    {
        engine->addImportPath(QStringLiteral("qrc:/"));
        m_fixture = std::make_unique<vesko::test::HubQmlFixture>();
        m_fixture->screenshotDir = QStringLiteral(HUB_SCREENSHOT_DIR);
        QDir().mkpath(m_fixture->screenshotDir);
        qmlRegisterSingletonInstance("HubTestFixture", 1, 0, "Fixture", m_fixture.get());
    }

private:
    std::unique_ptr<vesko::test::HubQmlFixture> m_fixture;
};

QUICK_TEST_MAIN_WITH_SETUP(action_items_qml, Setup)

#include "qml_test_main.moc"
