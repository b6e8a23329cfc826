#include "app/workspace_commands.h"
#include "platform/app_paths.h"
#include "platform/user_defaults.h"
#include "store/workspace_store.h"

#include <QQmlEngine>
#include <QTemporaryDir>
#include <QtQml/qqmlextensionplugin.h>
#include <QtQuickTest>

#include <memory>

Q_IMPORT_QML_PLUGIN(Vesko_AppPlugin)
Q_IMPORT_QML_PLUGIN(Vesko_DesignPlugin)
Q_IMPORT_QML_PLUGIN(Vesko_NotesPlugin)
Q_IMPORT_QML_PLUGIN(Vesko_SignInPlugin)
Q_IMPORT_QML_PLUGIN(Vesko_StorePlugin)

namespace {

// The views under test read a real store; it talks to a port where nothing listens, so every sync
// fails quietly as offline and the tests set its flags themselves.
class Fixture : public QObject
{
    Q_OBJECT
    Q_PROPERTY(vesko::WorkspaceStore *store READ store CONSTANT)

public:
    Fixture()
    {
        vesko::AppPaths::setRootsForTesting(m_dir.filePath(QStringLiteral("support")),
                                            m_dir.filePath(QStringLiteral("tmp")));
        m_defaults = std::make_unique<vesko::UserDefaults>(m_dir.filePath(QStringLiteral("d.ini")));
        vesko::VeskoUser user;
        user.id = QStringLiteral("u-1");
        user.email = QStringLiteral("ada@example.com");
        user.displayName = QStringLiteral("Ada Lovelace");
        vesko::WorkspaceStore::Environment environment;
        environment.defaults = m_defaults.get();
        m_store = std::make_unique<vesko::WorkspaceStore>(
            user, std::nullopt,
            vesko::APIConfiguration { QUrl(QStringLiteral("http://127.0.0.1:9")) }, environment);
    }

    vesko::WorkspaceStore *store() const { return m_store.get(); }

private:
    QTemporaryDir m_dir;
    std::unique_ptr<vesko::UserDefaults> m_defaults;
    std::unique_ptr<vesko::WorkspaceStore> m_store;
};

} // namespace

class Setup : public QObject
{
    Q_OBJECT
public Q_SLOTS:
    void qmlEngineAvailable(QQmlEngine *engine)
    {
        engine->addImportPath(QStringLiteral("qrc:/"));
        m_fixture = std::make_unique<Fixture>();
        qmlRegisterSingletonInstance("AppTestFixture", 1, 0, "Fixture", m_fixture.get());
    }

private:
    std::unique_ptr<Fixture> m_fixture;
};

QUICK_TEST_MAIN_WITH_SETUP(app, Setup)

#include "qml_test_main.moc"
