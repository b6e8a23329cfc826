/*
 * Tests where the meeting card sits and how its X11 window behaves. A table checks the frame
 * calculation alone. The window tests then drive a real coordinator, which gets its card from a
 * factory the fixture installs, and compare the window's geometry, mask and X properties with what
 * is expected. Actions take effect through queued events, so each step is followed by settle()
 * before anything is read. Delays of the card run on the manual clock and pass only when a test
 * advances it.
 */
#include "platform/pulse_audio.h"
#include "recorder/meeting_card_model.h"
#include "recorder/meeting_card_window.h"

#include "../recording/pulse_server.h"
#include "../store/store_fixture.h"
#include "support/test_environment.h"

#include <QGuiApplication>
#include <QQuickItem>
#include <QQuickWindow>
#include <QScreen>
#include <QtQml/qqmlextensionplugin.h>

#include <xcb/xcb.h>

// A statically linked QML module is dropped by the linker unless something refers to it, and the
// card's view could then not import it.
Q_IMPORT_QML_PLUGIN(Vesko_DesignPlugin)
Q_IMPORT_QML_PLUGIN(Vesko_RecorderPlugin)

using namespace std::chrono_literals;
using namespace vesko;
using namespace vesko::test;
using vesko::testing::PulseServer;
using Action = MeetingCoordinator::MeetingCardAction;
using Phase = MeetingRecorder::Phase;

namespace {

// The card is an X11 window with X11 hints: this binary runs on test-env's X display (set before
// the test main makes the application), whatever the other view tests use.
const bool onTheXDisplay = [] {
    // Runs as a static initializer, hence before main. Without a display the platform is left
    // alone, and the assertion in SetUp() then reports it.
    if (qEnvironmentVariableIsSet("DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "xcb");
    // As the end-to-end runs draw: Xvfb has no GPU.
    QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
    // The value means nothing; it only gives the constant something to be initialized with.
    return true;
}();

const MeetingApp zoom { "zoom", "Zoom", MeetingApp::Kind::App };
const MeetingApp talk { "bundle:org.example.Talk", "Talk", MeetingApp::Kind::Other };

struct FrameCase
{
    const char *name;
    // The frame the card has now. Its right edge and top matter only when the card is visible and
    // no reset is asked for.
    QRect current;
    bool visible;
    bool reset;
    // The size the content wants, which becomes the size of the new frame.
    QSize fitting;
    // The usable area of the screen, or nothing when there is no screen.
    std::optional<QRect> available;
    // Nothing here means that the frame is to be left as it is.
    std::optional<QRect> expected;
};

// Home is 12 in from the right and top of the available area: for a width of 288, x is 1920 - 288
// - 12 = 1620 and y is 30 + 12 = 42. A visible card without a reset keeps its right edge instead:
// 100 + 348 = 448, so a width of 120 puts x at 328 and y stays 200. With no screen the same sum
// starts from zero, so x is 0 - 100 - 12 = -112. An empty fitting size wins over both rules, even
// over a reset.
TEST(MeetingCardFrame, KeepsTheTopRightCornerOrGoesHome)
{
    const QRect screen(0, 30, 1920, 1050);
    const FrameCase cases[] = {
        { "first show goes 12 in from the top right",
          {},
          false,
          true,
          { 288, 120 },
          screen,
          QRect(1920 - 288 - 12, 42, 288, 120) },
        { "shown again after a hide goes home too",
          { 40, 500, 348, 200 },
          false,
          true,
          { 288, 120 },
          screen,
          QRect(1620, 42, 288, 120) },
        { "a visible card keeps its top-right corner",
          { 100, 200, 348, 160 },
          true,
          false,
          { 120, 52 },
          screen,
          QRect(100 + 348 - 120, 200, 120, 52) },
        { "a reset of a visible card goes home",
          { 100, 200, 348, 160 },
          true,
          true,
          { 348, 160 },
          screen,
          QRect(1920 - 348 - 12, 42, 348, 160) },
        { "not visible and no reset: home",
          { 100, 200, 348, 160 },
          false,
          false,
          { 348, 160 },
          screen,
          QRect(1560, 42, 348, 160) },
        { "no screen: the zero rectangle",
          {},
          false,
          true,
          { 100, 50 },
          std::nullopt,
          QRect(-112, 12, 100, 50) },
        { "zero width leaves the frame",
          { 1, 2, 3, 4 },
          true,
          false,
          { 0, 50 },
          screen,
          std::nullopt },
        { "zero height leaves the frame",
          { 1, 2, 3, 4 },
          false,
          true,
          { 50, 0 },
          screen,
          std::nullopt },
    };
    for (const FrameCase &c : cases) {
        // Names the failing row; the expectation is not fatal, so the remaining rows still run.
        SCOPED_TRACE(c.name);
        EXPECT_EQ(meetingCardFrame(c.current, c.visible, c.reset, c.fitting, c.available),
                  c.expected);
    }
}

// Asks the X server itself for the window's state, so the test sees what was really set and not
// what Qt was told. The result is empty when the property is missing or a request fails.
QList<QByteArray> netWmState(QWindow *window)
{
    auto *x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    xcb_connection_t *connection = x11->connection();
    const auto intern = [connection](const char *name) {
        // The 0 asks the server to create the atom if it does not exist yet, so a valid name gets
        // an atom even before anyone has used it.
        auto cookie = xcb_intern_atom(connection, 0, uint16_t(qstrlen(name)), name);
        xcb_intern_atom_reply_t *reply = xcb_intern_atom_reply(connection, cookie, nullptr);
        const xcb_atom_t atom = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
        // Each xcb reply is allocated with malloc and belongs to the caller; free() accepts null.
        free(reply);
        return atom;
    };
    auto cookie = xcb_get_property(connection, 0, xcb_window_t(window->winId()),
                                   intern("_NET_WM_STATE"), XCB_ATOM_ATOM, 0, 64);
    xcb_get_property_reply_t *reply = xcb_get_property_reply(connection, cookie, nullptr);
    QList<QByteArray> names;
    if (reply) {
        const auto *atoms = static_cast<const xcb_atom_t *>(xcb_get_property_value(reply));
        // The length is in bytes and an atom takes 4 of them, so 16 bytes are 4 atoms. The request
        // above reads at most 64 units of 4 bytes.
        for (int i = 0; i < xcb_get_property_value_length(reply) / 4; ++i) {
            auto nameCookie = xcb_get_atom_name(connection, atoms[i]);
            xcb_get_atom_name_reply_t *name
                = xcb_get_atom_name_reply(connection, nameCookie, nullptr);
            if (name) {
                // The name in the reply has no terminating zero, so its length has to be passed
                // along.
                names << QByteArray(xcb_get_atom_name_name(name),
                                    xcb_get_atom_name_name_length(name));
                free(name);
            }
        }
        free(reply);
    }
    return names;
}

// The card's window over the real coordinator, recorder and audio server, on the test's X
// display; every wait of the card runs on the manual clock.
class MeetingCardWindowTest : public StoreTest
{
protected:
    void SetUp() override
    {
        StoreTest::SetUp();
        // A fatal failure here skips the test body, which would otherwise use X11 calls on another
        // platform. TearDown() still runs, and its resets accept objects that were never made.
        ASSERT_EQ(QGuiApplication::platformName(), "xcb") << "runs on the X display of test-env";
        recorder = std::make_unique<MeetingRecorder>(
            std::make_shared<RecordingStore>(path("Recordings")), &clock);
        MeetingCoordinator::Environment environment;
        environment.clock = &clock;
        environment.defaults = defaults.get();
        environment.snapshot = [] { return AudioProcessSnapshot(); };
        coordinator = std::make_unique<MeetingCoordinator>(recorder.get(), environment);
        MeetingCardWindowController::setPanelFactory(
            [this](MeetingCoordinator *owner) -> std::unique_ptr<MeetingCardPanel> {
                return std::make_unique<MeetingCardWindow>(owner, nullptr, &clock);
            });
    }

    void TearDown() override
    {
        // The factory is static and its lambda holds this fixture, so it must not outlast the
        // test. The coordinator then goes before the recorder it points to, and the base class
        // comes last because its clock and defaults are used by both.
        MeetingCardWindowController::setPanelFactory({});
        coordinator.reset();
        recorder.reset();
        StoreTest::TearDown();
    }

    // The cast holds because the fixture's factory makes no other kind of panel.
    MeetingCardWindow *card()
    {
        return static_cast<MeetingCardWindow *>(coordinator->window().panel());
    }

    // The queued re-layouts and the window system's answers.
    static void settle()
    {
        // Handling one event can queue the next, as when a new layout resizes the window and the
        // server answers, so a single pass is not enough.
        for (int i = 0; i < 5; ++i) {
            QCoreApplication::processEvents();
            QCoreApplication::sendPostedEvents();
        }
    }

    // Repeats the home rule of the frame table for the real screen. QRect::right() is the last
    // column inside, 1919 on a screen 1920 wide, hence the 1 added before the width and margin
    // come off.
    QRect home(QSize size) const
    {
        const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
        return { area.right() + 1 - size.width() - 12, area.top() + 12, size.width(),
                 size.height() };
    }

    // Declared first so that it is destroyed last, after the recorder and coordinator.
    PulseServer server;
    std::unique_ptr<MeetingRecorder> recorder;
    std::unique_ptr<MeetingCoordinator> coordinator;
};

} // namespace

TEST_F(MeetingCardWindowTest, PromptShowsAFloatingToolWindowInTheCornerThatTakesNoFocus)
{
    coordinator->setSignedInUserId(QStringLiteral("u-1"));
    coordinator->meetingStarted(zoom);
    settle();
    MeetingCardWindow *window = card();
    ASSERT_NE(window, nullptr);
    QQuickView *view = window->view();
    ASSERT_NE(view->rootObject(), nullptr) << "the card view loads";
    EXPECT_TRUE(view->isVisible());
    const Qt::WindowFlags flags = view->flags();
    EXPECT_TRUE(flags.testFlag(Qt::Tool));
    EXPECT_TRUE(flags.testFlag(Qt::FramelessWindowHint));
    EXPECT_TRUE(flags.testFlag(Qt::WindowStaysOnTopHint));
    EXPECT_TRUE(flags.testFlag(Qt::WindowDoesNotAcceptFocus));
    EXPECT_FALSE(view->isActive());

    // The prompt is 264 wide with its 12-point margin on each side, at home in the corner.
    EXPECT_EQ(view->width(), 264 + 24);
    // The height depends on the content, so it is taken from the window; position and width are
    // what is really checked.
    EXPECT_EQ(view->geometry(), home(view->size()));

    // On every workspace, out of the task bar and the pager, above the others.
    const QList<QByteArray> state = netWmState(view);
    EXPECT_TRUE(state.contains("_NET_WM_STATE_STICKY")) << state.join(' ').constData();
    EXPECT_TRUE(state.contains("_NET_WM_STATE_SKIP_TASKBAR"));
    EXPECT_TRUE(state.contains("_NET_WM_STATE_SKIP_PAGER"));
    EXPECT_TRUE(state.contains("_NET_WM_STATE_ABOVE"));

    // Xvfb runs no compositing manager: the window is cut to the card, which has no shadow.
    EXPECT_TRUE(window->isMasked());
    EXPECT_FALSE(view->rootObject()->property("shadowed").toBool());
    const QRegion mask = view->mask();
    // This point lies in the 12-point margin around the card, which the mask has to cut away.
    EXPECT_FALSE(mask.contains(QPoint(2, 2)));
    EXPECT_TRUE(mask.contains(QPoint(view->width() / 2, view->height() / 2)));
    EXPECT_TRUE(mask.boundingRect().width() <= 264);

    // Not now: the window goes; the next prompt (a taller one, with the never-ask link) comes
    // back home at its own size.
    view->setPosition(view->position() - QPoint(300, -200));
    // The window was just moved 300 left and 200 down, so finding it at home later shows that it
    // was put back and had not merely stayed there.
    window->model()->perform(int(Action::notNow));
    settle();
    EXPECT_FALSE(view->isVisible());
    coordinator->meetingStarted(talk);
    settle();
    EXPECT_TRUE(view->isVisible());
    EXPECT_EQ(view->geometry(), home(view->size()));
}

TEST_F(MeetingCardWindowTest, ResizingWhileShownKeepsTheTopRightCornerWhereTheUserLeftIt)
{
    VESKO_REQUIRE_COMPONENT(server.isAvailable() && PulseAudio::shared().isAvailable(),
                            "the audio server");
    coordinator->setSignedInUserId(QStringLiteral("u-1"));
    coordinator->meetingStarted(zoom);
    settle();
    coordinator->perform(Action::start);
    // Recording starts asynchronously against the real audio server, so this waits for the phase
    // instead of settling a fixed number of rounds.
    ASSERT_TRUE(waitUntil([&] { return recorder->phase() == Phase::Recording; }));
    settle();
    QQuickView *view = card()->view();
    // Starting hides the controls; the tray shows them again, as the full card.
    EXPECT_FALSE(view->isVisible());
    EXPECT_FALSE(card()->model()->panelShown());
    coordinator->perform(Action::show);
    settle();
    ASSERT_TRUE(view->isVisible());
    EXPECT_TRUE(card()->model()->panelShown());
    EXPECT_EQ(view->width(), 324 + 24);
    const QRect full = view->geometry();
    EXPECT_EQ(full, home(full.size()));

    // The user drags it; 2.5 s later it folds into the pill about the same top-right corner.
    view->setPosition(full.topLeft() - QPoint(400, -150));
    settle();
    // Read back after the move instead of computed, so the pill is compared with where the window
    // really ended up.
    const QRect dragged = view->geometry();
    // No real time passes here; the fold falls due on the manual clock, and settle() then lets the
    // new size reach the window.
    clock.advance(2500ms);
    settle();
    ASSERT_TRUE(card()->model()->isCompact());
    const QRect pill = view->geometry();
    EXPECT_LT(pill.width(), dragged.width());
    EXPECT_EQ(pill.height(), 28 + 24);
    // The left edge is what moves. On a screen 1920 wide the full card starts at 1560 and is
    // dragged to 1160, so its right edge is 1160 + 348 = 1508; a pill 120 wide would start at
    // 1388.
    EXPECT_EQ(pill.right(), dragged.right());
    EXPECT_EQ(pill.top(), dragged.top());
    // The mask follows the pill's capsule.
    EXPECT_LE(view->mask().boundingRect().height(), 28);

    // Hidden, nothing of it animates; shown again it is back home.
    coordinator->perform(Action::hide);
    settle();
    EXPECT_FALSE(view->isVisible());
    EXPECT_FALSE(card()->model()->panelShown());
    coordinator->perform(Action::show);
    settle();
    // Hiding drops the dragged position, unlike folding, which kept the corner.
    EXPECT_EQ(view->geometry(), home(view->size()));

    coordinator->perform(Action::stop);
    // Waits until the recorder is idle, so that TearDown() does not destroy it in the middle of
    // stopping.
    ASSERT_TRUE(waitUntil([&] { return recorder->phase() == Phase::Idle; }));
}
