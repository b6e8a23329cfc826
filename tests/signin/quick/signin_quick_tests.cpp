#include "sign_in_testbed.h"

#include <QQmlEngine>

#include <QStandardPaths>
#include <QtQml/qqmlextensionplugin.h>
#include <QtQuickTest>
#include <memory>

Q_IMPORT_QML_PLUGIN(Vesko_DesignPlugin)
Q_IMPORT_QML_PLUGIN(Vesko_SignInPlugin)

class Setup : public QObject
{
    Q_OBJECT

public Q_SLOTS:
    void applicationAvailable() { QStandardPaths::setTestModeEnabled(true); }

    void qmlEngineAvailable(QQmlEngine *engine)
    {
        engine->addImportPath(QStringLiteral("qrc:/"));
        engine->addImportPath(QStringLiteral("qrc:/qt/qml"));
        // Made here, not with the setup object: that one exists before the application does.
        if (!m_testbed)
            m_testbed = std::make_unique<vesko::test::SignInTestbed>();
        qmlRegisterSingletonInstance("Vesko.SignIn.Testing", 1, 0, "Testbed", m_testbed.get());
    }

    void cleanupTestCase() { m_testbed.reset(); }

private:
    std::unique_ptr<vesko::test::SignInTestbed> m_testbed;
};

QUICK_TEST_MAIN_WITH_SETUP(signin_quick, Setup)

#include "signin_quick_tests.moc"
