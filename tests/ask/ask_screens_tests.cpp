// The pure parts of the Ask screens and their shared widgets: the timing curves and what the
// widgets compute from them, the dot waveform, label cutting, the chat's scope line, dropdown
// widths, the history list and the widths that follow the tab's size.
#include "ask/ask_history_model.h"
#include "ask/ask_history_rows.h"
#include "ask/ask_screen_text.h"
#include "ask/widgets/chat_curves.h"
#include "ask/widgets/dot_wave.h"

#include <QAbstractItemModelTester>
#include <QFontMetricsF>
#include <QGuiApplication>

#include <gtest/gtest.h>

#include <cmath>

using namespace vesko;

namespace {

constexpr double kTolerance = 1e-4;

TEST(ChatCurves, EveryCurveIsPinnedAtItsEndsAndClampsOutside)
{
    for (auto curve : { solveSpinnerTurnCurve, solveShimmerCurve, solveRippleCurve }) {
        EXPECT_NEAR(curve(0), 0, kTolerance);
        EXPECT_NEAR(curve(1), 1, kTolerance);
        EXPECT_EQ(curve(-3), curve(0));
        EXPECT_EQ(curve(7.5), curve(1));
        // Rising all the way: a wrong polynomial or a diverging search shows as a dip.
        double last = 0;
        for (int i = 1; i <= 100; ++i) {
            const double y = curve(i / 100.0);
            EXPECT_GE(y, last - 1e-6) << i;
            last = y;
        }
    }
}

TEST(ChatCurves, KnownPoints)
{
    struct Case
    {
        double (*curve)(double);
        double x;
        double y;
    };
    // The spinner's symmetric curve meets the diagonal in the middle.
    const Case cases[] = {
        { solveSpinnerTurnCurve, 0.5, 0.5 },
    };
    for (const Case &c : cases)
        EXPECT_NEAR(c.curve(c.x), c.y, 1e-3) << c.x;
}

TEST(ChatCurves, MixHexColorsClampsToItsEnds)
{
    for (double t : { -5.0, -0.01, 0.0 })
        EXPECT_EQ(mixHexColors(0x94A3B8, 0x2F6BFF, t).rgb() & 0xFFFFFF, 0x94A3B8u) << t;
    for (double t : { 1.0, 1.01, 9.0 })
        EXPECT_EQ(mixHexColors(0x94A3B8, 0x2F6BFF, t).rgb() & 0xFFFFFF, 0x2F6BFFu) << t;
    const QColor half = mixHexColors(0x000000, 0xFFFFFF, 0.5);
    EXPECT_NEAR(half.redF(), 0.5, 0.01);
    EXPECT_EQ(half.alphaF(), 1.0);
}

TEST(ChatCurves, ThinkingDotsSwellInTurn)
{
    // Resting for the first fifth of each 1.4 s, at the peak half-way.
    EXPECT_EQ(thinkingDotLevel(0.1, 0), 0);
    EXPECT_NEAR(thinkingDotLevel(0.7, 0), 1, kTolerance);
    EXPECT_EQ(thinkingDotLevel(1.3, 0), 0);
    // Dot 2 peaks 0.4 s after dot 0.
    EXPECT_NEAR(thinkingDotLevel(1.1, 2), 1, kTolerance);
    EXPECT_LT(thinkingDotLevel(0.7, 2), 0.2);
}

TEST(ChatCurves, StreamingCursors)
{
    EXPECT_NEAR(streamingCursorOpacity(StreamingCursorStyle::drawer, 0), 1, kTolerance);
    EXPECT_NEAR(streamingCursorOpacity(StreamingCursorStyle::drawer, 0.4), 0, kTolerance);
    EXPECT_NEAR(streamingCursorOpacity(StreamingCursorStyle::drawer, 0.8), 1, kTolerance);
    double lowest = 1;
    for (int i = 0; i < 400; ++i)
        lowest = std::min(lowest, streamingCursorOpacity(StreamingCursorStyle::tab, i * 0.004));
    EXPECT_NEAR(lowest, 0.15, kTolerance);
}

TEST(ChatCurves, ListeningRippleSwellsThenRests)
{
    EXPECT_NEAR(listeningRipple(0).growth, 0, kTolerance);
    EXPECT_NEAR(listeningRipple(1.05 - 1e-9).growth, 8, 1e-3);
    const ListeningRipple resting = listeningRipple(1.2);
    EXPECT_EQ(resting.growth, 0);
    EXPECT_EQ(resting.progress, 1);
}

TEST(FrameClock, CountsSecondsSince2001AndNeverStepsBack)
{
    const double unixNow = double(QDateTime::currentMSecsSinceEpoch()) / 1000.0;
    const double first = frameSeconds();
    EXPECT_NEAR(first, unixNow - 978307200.0, 5);
    EXPECT_GE(frameSeconds(), first);
}

// ---- The dot waveform ----

TEST(DotWave, ColumnsFollowTheWidth)
{
    const struct
    {
        double width;
        int columns;
    } cases[] = { { 14, 1 }, { 20, 3 }, { 30, 5 }, { 42, 7 }, { 54, 9 }, { 0, 1 } };
    for (const auto &c : cases) {
        EXPECT_EQ(DotWave::columnCount(c.width), c.columns) << c.width;
        DotWave wave;
        wave.dots(c.width, 34);
        EXPECT_EQ(wave.history.size(), c.columns / 2 + 1) << c.width;
    }
}

TEST(DotWave, SilenceLightsTheMiddleRowAndFullLevelAllRows)
{
    DotWave silent;
    const auto quiet = silent.dots(30, 34);
    ASSERT_EQ(quiet.size(), 5);
    // Middle column: lit = 1, so 0.5; the outer ones fade.
    EXPECT_NEAR(quiet.at(2).alpha, 0.5, kTolerance);
    EXPECT_LT(quiet.at(0).alpha, 0.5);

    DotWave loud;
    loud.fit(3);
    loud.history[0] = 1;
    QList<DotWave::Dot> middle;
    for (const auto &dot : loud.dots(30, 34))
        if (std::abs(dot.rect.center().x() - 15) < 0.01)
            middle.append(dot);
    ASSERT_EQ(middle.size(), 7);
    EXPECT_NEAR(middle.first().alpha, 0.6625, kTolerance);
    EXPECT_NEAR(middle.at(3).alpha, 1, kTolerance);
}

TEST(DotWave, SamplesCatchUpAtMostFourPerFrame)
{
    DotWave wave;
    wave.fit(6);
    wave.update(100, 1); // first frame: restarts, no sample, level unchanged
    EXPECT_EQ(wave.shown, 0);
    EXPECT_EQ(wave.lastTick, 100);
    wave.update(100.5, 1);
    EXPECT_NEAR(wave.lastTick, 100.168, 1e-9);
    int samples = 0;
    for (double value : wave.history)
        samples += value > 0 ? 1 : 0;
    EXPECT_EQ(samples, 4);
    EXPECT_EQ(wave.history.size(), 6);
}

TEST(DotWave, LevelsAreClampedAndGapsRestart)
{
    DotWave wave;
    wave.update(10, 5);
    wave.update(10 + 1.0 / 60, 5);
    EXPECT_NEAR(wave.shown, 0.55, 1e-6); // a level above 1 is 1; 55 % of the gap per frame
    const double shown = wave.shown;
    wave.update(12, -1); // more than a second later: restarts, keeps the eased level
    EXPECT_EQ(wave.shown, shown);
    EXPECT_EQ(wave.lastTick, 12);
}

TEST(DotWave, AClockSteppedBackKeepsSampling)
{
    DotWave wave;
    wave.fit(4);
    wave.update(5000, 0.8);
    wave.update(5000.1, 0.8);
    // The wall clock steps back an hour: sampling goes on from there, not an hour later.
    wave.update(1400, 0.8);
    EXPECT_EQ(wave.lastTick, 1400);
    const QList<double> before = wave.history;
    wave.update(1400.05, 0.8);
    EXPECT_NE(wave.history, before);
    EXPECT_NEAR(wave.lastTick, 1400.042, 1e-9);
}

// ---- Texts and measures of the screens ----

TEST(AskScreenText, ShortenedCutsUserPerceivedCharacters)
{
    const struct
    {
        QString label;
        int limit;
        QString shown;
    } cases[] = {
        { QStringLiteral("Exactly eighteen c"), 18, QStringLiteral("Exactly eighteen c") },
        { QStringLiteral("Nineteen characters"), 18, QStringLiteral("Nineteen character...") },
        { QStringLiteral("Weekly sync, team A"), 12, QStringLiteral("Weekly sync...") },
        { QStringLiteral("Planning:;  , with QA"), 12, QStringLiteral("Planning...") },
        // A flag and a family are one character each, so they are neither counted twice nor cut.
        { QStringLiteral("\U0001F1EB\U0001F1F7 Paris offsite"), 15,
          QStringLiteral("\U0001F1EB\U0001F1F7 Paris offsite") },
        { QStringLiteral("e\u0301e\u0301e\u0301e\u0301"), 3,
          QStringLiteral("e\u0301e\u0301e\u0301...") },
        { QString(), 18, QString() },
    };
    for (const auto &c : cases)
        EXPECT_EQ(AskScreenText::shortened(c.label, c.limit), c.shown) << c.label.toStdString();
}

TEST(AskScreenText, ScopeLine)
{
    const QString dot = QStringLiteral(" \u2022 ");
    EXPECT_EQ(AskScreenText::scopeText(12, QStringLiteral("All Meetings"), false,
                                       QStringLiteral("Participant"), false,
                                       QStringLiteral("Last 30 days")),
              QStringLiteral("All Meetings (12)") + dot + QStringLiteral("Last 30 days"));
    // A 37-character title whose 24th character is a comma: 23 characters and "...".
    const QString title = QStringLiteral("Quarterly planning revs, with finance");
    ASSERT_EQ(title.size(), 37);
    ASSERT_EQ(title.at(23), QLatin1Char(','));
    EXPECT_EQ(AskScreenText::scopeText(3, title, true, QStringLiteral("Ana Lucia Fernandes"), true,
                                       QStringLiteral("All time")),
              QStringLiteral("Quarterly planning revs...") + dot
                  + QStringLiteral("Ana Lucia Fernande...") + dot + QStringLiteral("All time"));
}

TEST(AskScreenText, BubblesGreetingAndPrompts)
{
    EXPECT_EQ(AskScreenText::bubbleText(QStringLiteral("What  did\n\nwe\tdecide?")),
              QStringLiteral("What did we decide?"));
    EXPECT_EQ(AskScreenText::greeting(QString()), QStringLiteral("Hi ! How can I help today?"));
    EXPECT_FALSE(AskScreenText::isSendable(QStringLiteral(" \n\t ")));
    EXPECT_TRUE(AskScreenText::isSendable(QStringLiteral("  ?")));
    const QString idle = QStringLiteral("Ask a follow-up");
    EXPECT_EQ(AskScreenText::placeholder(true, true, idle),
              QStringLiteral("Listening... speak now"));
    EXPECT_EQ(AskScreenText::placeholder(false, true, idle),
              QStringLiteral("Transcribing speech..."));
    EXPECT_EQ(AskScreenText::placeholder(false, false, idle), idle);
}

TEST(AskScreenText, DropdownWidthMeasuresTheWidestLabel)
{
    const QFont font = AskScreenText::dropdownFont();
    const QFontMetricsF metrics(font);
    const QString longest = QStringLiteral("A rather long meeting title for the dropdown");
    const double measured = std::ceil(metrics.horizontalAdvance(longest) * 1.04);
    EXPECT_EQ(AskScreenText::dropdownWidth({ QStringLiteral("x"), longest }, true, 0, 10000, font),
              measured + 43);
    EXPECT_EQ(AskScreenText::dropdownWidth({ longest }, false, 0, 10000, font), measured + 20);
    EXPECT_EQ(AskScreenText::dropdownWidth({}, false, 180, 10000, font), 180);
    EXPECT_EQ(AskScreenText::dropdownWidth({ longest + longest }, true, 240, 320, font), 320);
    EXPECT_EQ(
        AskScreenText::dropdownWidth({ QStringLiteral("All Meetings (0)") }, true, 240, 320, font),
        240);
}

TEST(AskScreenText, WidthsFollowTheTab)
{
    EXPECT_TRUE(AskScreenText::isCompact(768));
    EXPECT_FALSE(AskScreenText::isCompact(769));
    EXPECT_EQ(AskScreenText::historyPanelWidth(300), 300);
    EXPECT_EQ(AskScreenText::historyPanelWidth(1000), 360);
    EXPECT_EQ(AskScreenText::chatContentWidth(20, true), 0);
    EXPECT_EQ(AskScreenText::chatContentWidth(500, false), 452);
    EXPECT_EQ(AskScreenText::chatContentWidth(3000, false), 780);
}

TEST(AskScreenText, HistoryStatus)
{
    using S = AskScreenText::HistoryStatus;
    const struct
    {
        bool loading, error, items, matches;
        S status;
    } cases[] = {
        { true, false, false, false, S::loading },
        { true, false, true, false, S::none }, // a reload keeps the rows, no status
        { false, false, false, false, S::empty },
        { false, true, false, false, S::none }, // the error shows instead
        { false, true, true, false, S::noMatch },
        { false, false, true, true, S::none },
    };
    for (const auto &c : cases)
        EXPECT_EQ(AskScreenText::historyStatus(c.loading, c.error, c.items, c.matches), c.status);
    EXPECT_EQ(AskScreenText::historyStatusText(S::noMatch, QStringLiteral("  zz  ")),
              QStringLiteral("No chats match \u201C  zz  \u201D."));
}

ConversationSummary summary(const QString &id, const QString &title, const QString &at,
                            const QString &preview = {})
{
    ConversationSummary item;
    item.id = id;
    item.title = title;
    item.lastMessageAt = at;
    item.preview = preview;
    return item;
}

TEST(AskHistoryRows, SectionsLeadTheirRowsAndFollowTheSearch)
{
    AskHistoryModel history;
    AskHistoryRows rows;
    QAbstractItemModelTester tester(&rows, QAbstractItemModelTester::FailureReportingMode::Warning);
    const QDateTime now = QDateTime::currentDateTime();
    rows.setNow([now] { return now; });
    rows.setHistory(&history);
    EXPECT_EQ(rows.statusName(), QStringLiteral("empty"));

    const QString today = now.addSecs(-60).toUTC().toString(Qt::ISODate);
    const QString old = now.addDays(-200).toUTC().toString(Qt::ISODate);
    history.setItems({ summary(QStringLiteral("a"), QStringLiteral("  "), today,
                               QStringLiteral("**Bold** _words_")),
                       summary(QStringLiteral("b"), QStringLiteral("Budget"), old),
                       summary(QStringLiteral("c"), QStringLiteral("Roadmap"), QString()) });
    ASSERT_EQ(rows.rowCount(), 5);
    const auto at = [&](int row, int role) { return rows.data(rows.index(row), role).toString(); };
    EXPECT_EQ(at(0, AskHistoryRows::KindRole), QStringLiteral("section"));
    EXPECT_EQ(at(0, AskHistoryRows::TitleRole), QStringLiteral("Today"));
    EXPECT_EQ(at(1, AskHistoryRows::RowIdRole), QStringLiteral("a"));
    EXPECT_EQ(at(1, AskHistoryRows::TitleRole), ConversationFormatting::displayTitle({}));
    EXPECT_EQ(at(1, AskHistoryRows::PreviewRole), QStringLiteral("Bold words"));
    EXPECT_FALSE(at(1, AskHistoryRows::TimeLabelRole).isEmpty());
    EXPECT_EQ(at(2, AskHistoryRows::TitleRole), QStringLiteral("Older"));
    EXPECT_TRUE(at(4, AskHistoryRows::TimeLabelRole).isEmpty()); // no date, no time
    EXPECT_EQ(rows.statusName(), QStringLiteral("none"));

    history.setQuery(QStringLiteral(" nothing "));
    EXPECT_EQ(rows.rowCount(), 0);
    EXPECT_EQ(rows.statusText(), QStringLiteral("No chats match \u201C nothing \u201D."));
    history.setQuery(QStringLiteral("budget"));
    ASSERT_EQ(rows.rowCount(), 2);
    EXPECT_EQ(at(1, AskHistoryRows::RowIdRole), QStringLiteral("b"));
}

} // namespace
