/*
 * Runs the recorder's Qt Quick tests. Once the QML engine exists, Setup adds the resource import
 * path, creates the two output folders and registers the C++ objects that the QML side uses.
 */
#include "create_note_fixture.h"

#include <QDir>
#include <QQmlEngine>
#include <QtQml/qqmlextensionplugin.h>
#include <QtQuickTest>

Q_IMPORT_QML_PLUGIN(Vesko_DesignPlugin)
Q_IMPORT_QML_PLUGIN(Vesko_RecorderPlugin)
Q_IMPORT_QML_PLUGIN(Vesko_TemplatesPlugin)

// Where the card views' pictures go, in the build tree.
class CardRenders : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString folder MEMBER folder CONSTANT)
public:
    QString folder = QStringLiteral(CARD_RENDER_DIR);
};

class Setup : public QObject
{
    Q_OBJECT
public Q_SLOTS:
    void qmlEngineAvailable(QQmlEngine *engine)
    {
        engine->addImportPath(QStringLiteral("qrc:/"));
        QDir().mkpath(m_cardRenders.folder);
        // The engine gets a pointer to a member of Setup, not a copy, so Setup has to outlive the
        // engine.
        qmlRegisterSingletonInstance("RecorderTestOutput", 1, 0, "CardRenders", &m_cardRenders);
        QDir().mkpath(vesko::test::CreateNoteFixture::screenshotDir());
        qmlRegisterType<vesko::test::CreateNoteFixture>("Vesko.RecorderTest", 1, 0,
                                                        "CreateNoteFixture");
    }

private:
    CardRenders m_cardRenders;
};

QUICK_TEST_MAIN_WITH_SETUP(recorder, Setup)

#include "qml_test_main.moc"
