// The mascot's view with the real media stack: GStreamer decodes the clips compiled into the
// application and plays them in a window on the test display.
#include "support/test_environment.h"

#include <QDeadlineTimer>
#include <QGuiApplication>
#include <QMediaPlayer>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QtQml/qqmlextensionplugin.h>

#include <gtest/gtest.h>

#include <memory>

Q_IMPORT_QML_PLUGIN(Vesko_ActPlugin)
Q_IMPORT_QML_PLUGIN(Vesko_DesignPlugin)

namespace {

using namespace Qt::StringLiterals;

const char *const kScene = R"(
import QtQuick
import QtQuick.Window
import Vesko.Act

Window {
    width: 160
    height: 160
    visible: true
    property alias mascot: mascot

    VeskoMascotView {
        id: mascot
        anchors.centerIn: parent
        size: 64
        mascotState: "thinking"
    }
}
)";

// A repeater's items are children of its parent item, not of the repeater's own object tree.
QQuickItem *findItem(QQuickItem *root, const QString &name)
{
    if (!root)
        return nullptr;
    if (root->objectName() == name)
        return root;
    for (QQuickItem *child : root->childItems()) {
        if (QQuickItem *found = findItem(child, name))
            return found;
    }
    return nullptr;
}

bool waitFor(const std::function<bool()> &done, int milliseconds = 8000)
{
    QDeadlineTimer deadline(milliseconds);
    while (!done()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 20);
    }
    return true;
}

class MascotViewTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        engine.addImportPath(u"qrc:/"_s);
        QQmlComponent component(&engine);
        component.setData(kScene, QUrl());
        window.reset(qobject_cast<QQuickWindow *>(component.create()));
        ASSERT_TRUE(window) << qPrintable(component.errorString());
        mascot = window->property("mascot").value<QQuickItem *>();
        ASSERT_TRUE(mascot);
        ASSERT_TRUE(waitFor([&] { return window->isExposed(); }));
    }

    QMediaPlayer *player(const QString &state) const
    {
        QObject *clip = findItem(mascot, u"clip-"_s + state);
        return clip ? clip->findChild<QMediaPlayer *>(u"media"_s) : nullptr;
    }
    bool playing(const QString &state) const
    {
        QMediaPlayer *media = player(state);
        return media && media->playbackState() == QMediaPlayer::PlayingState;
    }
    bool advancing(const QString &state)
    {
        const qint64 start = player(state)->position();
        return waitFor([&] { return player(state)->position() > start + 200; }, 4000);
    }

    QQmlEngine engine;
    std::unique_ptr<QQuickWindow> window;
    QQuickItem *mascot = nullptr;
};

TEST_F(MascotViewTest, PlaysTheShownClipInALoop)
{
    ASSERT_TRUE(player(u"thinking"_s));
    VESKO_REQUIRE_COMPONENT(waitFor([&] { return playing(u"thinking"_s); }),
                            "GStreamer playback of the mascot's clips");
    EXPECT_TRUE(advancing(u"thinking"_s));
    EXPECT_FALSE(playing(u"idle"_s));
    EXPECT_EQ(player(u"thinking"_s)->audioOutput(), nullptr);

    // The clip is two seconds long: it starts over and keeps playing.
    qint64 last = player(u"thinking"_s)->position();
    const bool wrapped = waitFor([&] {
        const qint64 now = player(u"thinking"_s)->position();
        const bool back = now + 500 < last;
        last = std::max(last, now);
        return back;
    });
    EXPECT_TRUE(wrapped);
    EXPECT_TRUE(playing(u"thinking"_s));
}

TEST_F(MascotViewTest, SwitchesPausesAndFollowsTheWindow)
{
    VESKO_REQUIRE_COMPONENT(waitFor([&] { return playing(u"thinking"_s); }),
                            "GStreamer playback of the mascot's clips");
    mascot->setProperty("mascotState", u"working"_s);
    ASSERT_TRUE(waitFor([&] { return playing(u"working"_s); }));
    // The thinking clip plays on while it fades out, then stops.
    EXPECT_TRUE(playing(u"thinking"_s));
    EXPECT_TRUE(waitFor([&] { return !playing(u"thinking"_s); }, 3000));
    EXPECT_TRUE(advancing(u"working"_s));

    window->hide();
    EXPECT_TRUE(waitFor([&] { return !playing(u"working"_s); }));
    window->show();
    EXPECT_TRUE(waitFor([&] { return playing(u"working"_s); }));

    mascot->setProperty("visible", false);
    EXPECT_TRUE(waitFor([&] { return !playing(u"working"_s); }));
    mascot->setProperty("visible", true);
    EXPECT_TRUE(waitFor([&] { return playing(u"working"_s); }));

    mascot->setProperty("reduceMotion", true);
    EXPECT_TRUE(waitFor([&] { return !playing(u"working"_s); }));
    QObject *video = findItem(mascot, u"clip-working"_s)->findChild<QObject *>(u"video"_s);
    EXPECT_FALSE(video->property("visible").toBool());
    mascot->setProperty("mascotState", u"idle"_s);
    QCoreApplication::processEvents();
    for (const QString state : { u"idle"_s, u"thinking"_s, u"working"_s })
        EXPECT_FALSE(playing(state)) << qPrintable(state);
}

} // namespace
