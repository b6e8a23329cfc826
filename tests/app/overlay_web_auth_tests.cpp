// The wait for a sign-in in the browser as one layer of the window's overlay stack.
#include "app/overlay_stack.h"
#include "connections/web_auth_sheet.h"
#include "store/store_fixture.h"

#include <QAbstractItemModelTester>
#include <QDesktopServices>
#include <QTest>

#include <gtest/gtest.h>

namespace vesko::test {
namespace {

using Layer = OverlayStack::Layer;

// Stands in for the browser: the sign-in page "opens" and nothing more.
class Browser : public QObject
{
    Q_OBJECT
public:
    Browser() { QDesktopServices::setUrlHandler(QStringLiteral("https"), this, "open"); }
    ~Browser() override { QDesktopServices::unsetUrlHandler(QStringLiteral("https")); }

public Q_SLOTS:
    void open(const QUrl &) { }
};

struct Waiting
{
    std::optional<QUrl> result;
    bool done = false;
};

std::shared_ptr<Waiting> startWaiting()
{
    auto waiting = std::make_shared<Waiting>();
    const auto runner = [](std::shared_ptr<Waiting> waiting) -> QCoro::Task<> {
        auto run = WebAuthSheet::run(QUrl(QStringLiteral("https://auth.example.com/consent")),
                                     QStringLiteral("ai.tarnwick.app"));
        waiting->result = co_await std::move(run);
        waiting->done = true;
    };
    runner(waiting);
    return waiting;
}

class OverlayWebAuthTest : public StoreTest
{
protected:
    void TearDown() override
    {
        WebAuthSheet::shared()->cancel();
        QTest::qWait(0);
        StoreTest::TearDown();
    }

    Browser browser;
};

TEST_F(OverlayWebAuthTest, TheWaitStandsOverTheScreensAndBeneathAboutAndTheToast)
{
    makeStore();
    OverlayStack stack;
    QAbstractItemModelTester tester(&stack);
    stack.setStore(store.get());
    store->setSettingsOpen(true);
    store->setSearchOpen(true);

    const auto waiting = startWaiting();
    EXPECT_EQ(stack.layers(), (QList<Layer> { Layer::settings, Layer::search, Layer::webAuth }));
    EXPECT_EQ(stack.topLayer(), "webAuth");
    const QModelIndex row = stack.index(2);
    EXPECT_EQ(row.data(OverlayStack::PlacementRole).toInt(), int(OverlayStack::Placement::Fill));
    EXPECT_TRUE(row.data(OverlayStack::TakesFocusRole).toBool());

    stack.openAbout();
    store->showToast(QStringLiteral("Saved"), true);
    EXPECT_EQ(stack.layers(),
              (QList<Layer> { Layer::settings, Layer::search, Layer::webAuth, Layer::about,
                              Layer::toast }));

    // The sign-in calls back: the layer goes, the screens beneath stay.
    EXPECT_TRUE(WebAuthSheet::offerLaunchArguments(
        { QStringLiteral("ai.tarnwick.app:/integrations/callback?result=r") }));
    EXPECT_TRUE(QTest::qWaitFor([&] { return waiting->done; }, 2000));
    EXPECT_TRUE(waiting->result.has_value());
    EXPECT_EQ(stack.layers(),
              (QList<Layer> { Layer::settings, Layer::search, Layer::about, Layer::toast }));
}

// Escape, like the sheet's Cancel, ends the wait with nothing and goes no further: the screen
// that started the connect stays open.
TEST_F(OverlayWebAuthTest, EscapeEndsTheWaitAndLeavesTheScreenBeneath)
{
    makeStore();
    OverlayStack stack;
    stack.setStore(store.get());
    store->setSettingsOpen(true);
    const auto waiting = startWaiting();
    ASSERT_EQ(stack.topLayer(), "webAuth");

    EXPECT_TRUE(stack.handleKey(Qt::Key_Escape));
    EXPECT_TRUE(QTest::qWaitFor([&] { return waiting->done; }, 2000));
    EXPECT_FALSE(waiting->result.has_value());
    EXPECT_FALSE(WebAuthSheet::shared()->waiting());
    EXPECT_EQ(stack.layers(), QList<Layer> { Layer::settings });
    EXPECT_TRUE(store->isSettingsOpen());

    // Without a workspace the wait still stands over the window, and its Escape still ends it.
    OverlayStack bare;
    const auto second = startWaiting();
    EXPECT_EQ(bare.layers(), QList<Layer> { Layer::webAuth });
    bare.close(QStringLiteral("webAuth"));
    EXPECT_TRUE(QTest::qWaitFor([&] { return second->done; }, 2000));
    EXPECT_FALSE(second->result.has_value());
    EXPECT_TRUE(bare.layers().isEmpty());
}

} // namespace
} // namespace vesko::test

#include "overlay_web_auth_tests.moc"
