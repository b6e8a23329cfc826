#include "dictation/dictation_insertion.h"

#include <QGuiApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

using namespace vesko;

namespace {

// A window with a text field and a text area, as a composer has them.
class FocusedCaretTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        QQmlComponent component(&engine);
        component.setData(R"(
            import QtQuick
            Window {
                width: 300; height: 200; visible: true
                property alias field: field
                property alias area: area
                TextInput { id: field; width: 280; height: 40; text: "Hello world" }
                TextEdit { id: area; y: 60; width: 280; height: 100; text: "Notes 😀 here" }
            }
        )",
                          QUrl());
        window.reset(qobject_cast<QQuickWindow *>(component.create()));
        ASSERT_TRUE(window) << component.errorString().toStdString();
        window->requestActivate();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
        field = window->property("field").value<QQuickItem *>();
        area = window->property("area").value<QQuickItem *>();
    }

    QQmlEngine engine;
    std::unique_ptr<QQuickWindow> window;
    QQuickItem *field = nullptr;
    QQuickItem *area = nullptr;
};

} // namespace

TEST_F(FocusedCaretTest, CaretOfTheFocusedFieldWhoseTextMatches)
{
    field->forceActiveFocus();
    ASSERT_EQ(QGuiApplication::focusObject(), field);
    field->setProperty("cursorPosition", 5);
    EXPECT_EQ(focusedCaretLocation("Hello world"), 5);
    QMetaObject::invokeMethod(field, "select", Q_ARG(int, 6), Q_ARG(int, 11));
    EXPECT_EQ(focusedCaretLocation("Hello world"), 11);
    QMetaObject::invokeMethod(field, "select", Q_ARG(int, 9), Q_ARG(int, 2));
    EXPECT_EQ(focusedCaretLocation("Hello world"), 9);
    // Another text: this is not the bound field.
    EXPECT_EQ(focusedCaretLocation("Hello"), std::nullopt);

    // Offsets in UTF-16 units: after the emoji is 8.
    area->forceActiveFocus();
    area->setProperty("cursorPosition", 8);
    EXPECT_EQ(focusedCaretLocation(QString::fromUtf8("Notes 😀 here")), 8);

    // Nothing focused that holds text.
    area->setFocus(false);
    window->contentItem()->forceActiveFocus();
    EXPECT_EQ(focusedCaretLocation("Hello world"), std::nullopt);
}
