// Return in the Ask chat's composer, rendered by Qt Quick: a word an input method is still
// composing keeps the key, and only the committed text is asked.
#include "ask/ask_vesko_tab_model.h"
#include "ask_fixture.h"

#include <QInputMethodEvent>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>
#include <QtQml/qqmlextensionplugin.h>

Q_IMPORT_QML_PLUGIN(Vesko_ActPlugin)
Q_IMPORT_QML_PLUGIN(Vesko_AskPlugin)
Q_IMPORT_QML_PLUGIN(Vesko_Ask_WidgetsPlugin)
Q_IMPORT_QML_PLUGIN(Vesko_DesignPlugin)
Q_IMPORT_QML_PLUGIN(Vesko_DictationPlugin)
Q_IMPORT_QML_PLUGIN(Vesko_StorePlugin)

namespace vesko::test {
namespace {

class AskComposerKeysTest : public AskTest
{
};

TEST_F(AskComposerKeysTest, ReturnIsLeftToAComposingInputMethod)
{
    service.otherwise([](const RecordedRequest &) {
        return answerReply({ textEvent(QStringLiteral("Noted.")) });
    });
    makeStore();
    AskVeskoTabModel model(defaults.get(), &clock);

    QQmlEngine engine;
    engine.addImportPath(QStringLiteral("qrc:/"));
    QQmlComponent component(&engine);
    component.setData("import QtQuick\nimport Vesko.Ask\nAskChatComposer { width: 600 }",
                      QUrl(QStringLiteral("qrc:/composer-test.qml")));
    ASSERT_TRUE(component.isReady()) << component.errorString().toStdString();
    std::unique_ptr<QObject> made(component.createWithInitialProperties(
        { { QStringLiteral("store"), QVariant::fromValue(store.get()) },
          { QStringLiteral("model"), QVariant::fromValue(&model) },
          { QStringLiteral("compact"), false } }));
    ASSERT_TRUE(made) << component.errorString().toStdString();
    QQuickWindow window;
    window.resize(640, 240);
    auto *composer = qobject_cast<QQuickItem *>(made.get());
    composer->setParentItem(window.contentItem());
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    auto *input = composer->findChild<QQuickItem *>(QStringLiteral("askInput"));
    ASSERT_TRUE(input);
    input->forceActiveFocus();
    ASSERT_TRUE(input->hasActiveFocus());

    QInputMethodEvent composing(QStringLiteral("kan"), {});
    QCoreApplication::sendEvent(input, &composing);
    ASSERT_EQ(input->property("preeditText").toString(), QStringLiteral("kan"));
    QTest::keyClick(&window, Qt::Key_Return);
    QTest::keyClick(&window, Qt::Key_Enter);
    EXPECT_TRUE(model.messages().isEmpty());
    EXPECT_EQ(model.chat()->query(), QString());

    QInputMethodEvent committed;
    committed.setCommitString(QStringLiteral("\u611F\u8B1D"));
    QCoreApplication::sendEvent(input, &committed);
    EXPECT_EQ(model.chat()->query(), QStringLiteral("\u611F\u8B1D"));
    QTest::keyClick(&window, Qt::Key_Return);
    ASSERT_EQ(model.messages().size(), 2);
    EXPECT_EQ(model.messages().first().text, QStringLiteral("\u611F\u8B1D"));
    EXPECT_EQ(model.chat()->query(), QString());
}

} // namespace
} // namespace vesko::test
