/*
 * Runs the transcript suite's QML test cases with the QML plugins linked in statically, and gives
 * them one C++ fixture as a singleton.
 */
#include "playback_fixture.h"

#include <QDir>
#include <QQmlEngine>
#include <QtQml/qqmlextensionplugin.h>
#include <QtQuickTest>

#include <memory>

Q_IMPORT_QML_PLUGIN(Vesko_TranscriptPlugin)
Q_IMPORT_QML_PLUGIN(Vesko_NotesPlugin)
Q_IMPORT_QML_PLUGIN(Vesko_DesignPlugin)
Q_IMPORT_QML_PLUGIN(Vesko_StorePlugin)

class Setup : public QObject
{
    Q_OBJECT
public Q_SLOTS:
    void qmlEngineAvailable(QQmlEngine *engine)
    {
        engine->addImportPath(QStringLiteral("qrc:/"));
        m_fixture = std::make_unique<vesko::test::PlaybackFixture>();
        m_fixture->screenshotDir = QStringLiteral(PLAYBACK_SCREENSHOT_DIR);
        QDir().mkpath(m_fixture->screenshotDir);
        // The registration keeps only a pointer, so m_fixture has to own the object for as long as
        // QML uses it.
        qmlRegisterSingletonInstance("PlaybackTestFixture", 1, 0, "Fixture", m_fixture.get());
    }

private:
    std::unique_ptr<vesko::test::PlaybackFixture> m_fixture;
};

QUICK_TEST_MAIN_WITH_SETUP(transcript, Setup)

#include "qml_test_main.moc"
