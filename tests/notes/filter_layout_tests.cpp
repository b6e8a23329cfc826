/*
 * Checks the date filter, its month grid, the wrapping layout, the save indicator, the waveform
 * and the one-line label against worked values. Where a result depends on the day, the current
 * time and calendar are passed in, so the machine's own date plays no part. Only the date filter
 * model needs a fixture, which sets the clock, fills the store, binds the model and then turns the
 * calendar on. What is picked through that model ends up as the store's filter.
 */
#include "notes/centered_wrap_layout.h"
#include "notes/date_filter_model.h"
#include "notes/highlighted_label.h"
#include "notes/notes_top_bar_model.h"
#include "notes_test_support.h"

#include <QAbstractItemModelTester>

namespace vesko::test {
namespace {

using namespace NoteContent;

// Without an end the range is still open; a null start gives a custom filter with no day chosen
// yet.
DateFilter custom(std::optional<QString> start, std::optional<QString> end = std::nullopt)
{
    DateFilter filter;
    filter.preset = DateFilter::Preset::custom;
    filter.customStart = std::move(start);
    filter.customEnd = std::move(end);
    return filter;
}

// A day completes a range only when a custom filter has a start and no end; in the other states it
// becomes a new start. The two days come out in order: 1 March picked after 4 March gives 1 to 4
// March.
TEST(SelectingDay, StartsCompletesAndStartsOver)
{
    DateFilter last7;
    last7.preset = DateFilter::Preset::last7;
    // The last case crosses a year, where comparing month and day alone would put 2 January before
    // 30 December.
    const struct
    {
        DateFilter before;
        QString day;
        DateFilter after;
    } cases[] = {
        { last7, "2026-03-04", custom("2026-03-04") },
        { custom(std::nullopt), "2026-03-04", custom("2026-03-04") },
        { custom("2026-03-04"), "2026-03-09", custom("2026-03-04", "2026-03-09") },
        { custom("2026-03-04"), "2026-03-01", custom("2026-03-01", "2026-03-04") },
        { custom("2026-03-04"), "2026-03-04", custom("2026-03-04", "2026-03-04") },
        { custom("2026-03-01", "2026-03-04"), "2026-03-20", custom("2026-03-20") },
        { custom("2025-12-30"), "2026-01-02", custom("2025-12-30", "2026-01-02") },
    };
    for (const auto &c : cases)
        EXPECT_EQ(selectingDay(c.before, c.day), c.after) << c.day.toStdString();
}

TEST(DateFilterMonth, WholeWeeksFromMonday)
{
    NoteCalendar calendar;
    calendar.timeZone = QTimeZone::utc();
    const QDateTime now(QDate(2026, 3, 4), QTime(15, 0), QTimeZone::utc());
    // The cell count is the leading days plus the month's length, rounded up to whole weeks: March
    // 2026 has 6 + 31 = 37, so 42.
    const struct
    {
        QDate first;
        int cells;
        int leading;
    } cases[] = {
        { QDate(2027, 2, 1), 28, 0 }, // 28 days from a Monday
        { QDate(2026, 3, 1), 42, 6 }, // 31 days from a Sunday
        { QDate(2026, 6, 1), 35, 0 }, // 30 days from a Monday
    };
    for (const auto &c : cases) {
        const QList<DateFilterMonth::Cell> cells = DateFilterMonth { c.first }.cells(now, calendar);
        ASSERT_EQ(cells.size(), c.cells) << c.first.toString().toStdString();
        int leading = 0;
        while (!cells.at(leading).isCurrentMonth)
            ++leading;
        EXPECT_EQ(leading, c.leading);
        EXPECT_EQ(cells.at(leading).day, 1);
    }
    const QList<DateFilterMonth::Cell> march
        = DateFilterMonth { QDate(2026, 3, 1) }.cells(now, calendar);
    EXPECT_EQ(march.first().key, "2026-02-23");
    // Six leading cells, then day 4 at offset 3, so today's cell has index 9.
    EXPECT_TRUE(march.at(6 + 3).isToday);
    EXPECT_EQ(DateFilterMonth { QDate(2026, 12, 1) }.title(
                  QLocale(QLocale::English, QLocale::UnitedStates)),
              "December 2026");
    EXPECT_EQ(DateFilterMonth::containing(now, calendar).addingMonths(-3).firstDay,
              QDate(2025, 12, 1));
}

TEST(CalendarDayLook, RangesReadAsOneBand)
{
    // Only the outer corners of a range are rounded: 6 and 0 at the start, 0 and 0 between, 0 and
    // 6 at the end. A start without an end is rounded on both sides, 6 + 6.
    const DateFilter range = custom("2026-03-02", "2026-03-05");
    const CalendarDayLook start = CalendarDayLook::of("2026-03-02", range);
    EXPECT_TRUE(start.isEndpoint);
    EXPECT_EQ(start.leftRadius, 6);
    EXPECT_EQ(start.rightRadius, 0);
    const CalendarDayLook between = CalendarDayLook::of("2026-03-03", range);
    EXPECT_TRUE(between.isInRange);
    EXPECT_EQ(between.leftRadius + between.rightRadius, 0);
    const CalendarDayLook end = CalendarDayLook::of("2026-03-05", range);
    EXPECT_EQ(end.leftRadius, 0);
    EXPECT_EQ(end.rightRadius, 6);
    const CalendarDayLook single = CalendarDayLook::of("2026-03-02", custom("2026-03-02"));
    EXPECT_TRUE(single.isSingle);
    EXPECT_EQ(single.leftRadius + single.rightRadius, 12);
    DateFilter last7;
    last7.preset = DateFilter::Preset::last7;
    EXPECT_FALSE(CalendarDayLook::of("2026-03-02", last7).isEndpoint);
}

class DateFilterModelTest : public StoreTest
{
protected:
    void SetUp() override
    {
        StoreTest::SetUp();
        // The first of a month, so that yesterday falls in the month before.
        clock.setNow(QDateTime(QDate(2026, 3, 1), QTime(9, 0), QTimeZone::utc()));
        storeWithNotes(QJsonArray { ownNote("n-1", "2026-02-27T10:00:00Z") });
        filter.setStore(store.get());
        filter.setCalendarActive(true);
    }
    // Declared before the tester, whose initializer calls cells() on it; members are built in this
    // order and destroyed in reverse.
    DateFilterModel filter;
    QAbstractItemModelTester tester { filter.cells() };
};

TEST_F(DateFilterModelTest, PresetsRangeAndMonth)
{
    EXPECT_EQ(filter.label(), "All dates");
    EXPECT_FALSE(filter.isActive());
    EXPECT_EQ(filter.rangeStart(), "Anytime");
    EXPECT_EQ(filter.rangeEnd(), "Today");

    filter.applyPreset("last7");
    EXPECT_EQ(filter.label(), "Last 7 days");
    EXPECT_TRUE(filter.isActive());
    // Seven days counting today: 23 to 28 February are six, 1 March is the seventh.
    EXPECT_EQ(filter.rangeStart(), "Feb 23");
    EXPECT_EQ(filter.rangeEnd(), "Mar 1");
    EXPECT_EQ(filter.month().firstDay, QDate(2026, 3, 1)); // unchanged

    // Yesterday on the first of a month shows the month before.
    filter.applyPreset("yesterday");
    EXPECT_EQ(filter.month().firstDay, QDate(2026, 2, 1));
    // Read after the preset has moved the month, so the grid is February's and holds the note's
    // day.
    const auto &rows = filter.cells()->rows();
    const auto noteDay = std::find_if(rows.cbegin(), rows.cend(),
                                      [](const auto &row) { return row.cell.key == "2026-02-27"; });
    ASSERT_NE(noteDay, rows.cend());
    EXPECT_TRUE(noteDay->hasNote);

    // The yesterday preset is still set, so this day starts a range; the next one is earlier and
    // takes over as the start.
    filter.selectDay("2026-02-10");
    EXPECT_EQ(filter.label(), "From Feb 10");
    filter.selectDay("2026-02-03");
    EXPECT_EQ(filter.label(), QString::fromUtf8("Feb 3 – Feb 10"));
    filter.reset();
    EXPECT_EQ(store->dateFilter(), DateFilter {});
    EXPECT_EQ(filter.month().firstDay, QDate(2026, 2, 1)); // reset keeps the month
}

TEST(WrapLayout, RowsAndCentring)
{
    // 100 + 22 + 100 = 222 fits in 300, but a third item would need 344, so it goes to a second
    // row.
    const QList<WrapRow> three = wrapRows({ { 100, 20 }, { 100, 20 }, { 100, 20 } }, 22, 300);
    ASSERT_EQ(three.size(), 2);
    EXPECT_EQ(three[0].width, 222);
    const QList<QPointF> at = wrapPositions(three, 300, 22, 10);
    // Each row is centred by its own width: (300 - 222) / 2 = 39, and (300 - 100) / 2 = 100 for
    // the lone item.
    EXPECT_EQ(at[0].x(), 39);
    EXPECT_EQ(at[2].x(), 100);
    // 3 * 92 + 2 * 12 is exactly 300: a row that just fills the width doesn't break.
    EXPECT_EQ(wrapRows({ { 92, 10 }, { 92, 10 }, { 92, 10 } }, 12, 300).size(), 1);
    // An item wider than the space still gets a row, and starts at 0 instead of the -50 that
    // centring would give.
    const QList<WrapRow> wide = wrapRows({ { 400, 10 } }, 22, 300);
    EXPECT_EQ(wrapPositions(wide, 300, 22, 10)[0].x(), 0);
    const QList<WrapRow> mixed = wrapRows({ { 50, 20 }, { 50, 30 } }, 10, 1e9);
    EXPECT_EQ(mixed[0].height, 30);
    EXPECT_EQ(wrapPositions(mixed, 110, 10, 0)[0].y(), 5);
    // Two rows, as 410 exceeds 300: 30 + 10 + 24. Without rows there is no gap to count either.
    EXPECT_EQ(wrapHeight(wrapRows({ { 200, 30 }, { 200, 24 } }, 10, 300), 10), 64);
    EXPECT_EQ(wrapHeight({}, 10), 0);
    // The smallest of the wanted width, the cap and the space offered wins; the space may be left
    // out.
    EXPECT_EQ(cappedWidth(120, 170, 300), 120);
    EXPECT_EQ(cappedWidth(120, 170, 100), 100);
    EXPECT_EQ(cappedWidth(260, 170, 300), 170);
    EXPECT_EQ(cappedWidth(260, 170), 170);
}

TEST(SaveIndicator, SixCombinations)
{
    // Being offline doesn't touch a save in progress. A saved note takes the error look with its
    // own text, and a failed save keeps its text but explains the connection.
    const struct
    {
        bool offline;
        SaveStatus status;
        SaveStatus displayed;
        const char *text;
        const char *help;
    } cases[] = {
        { false, SaveStatus::saving, SaveStatus::saving, "Auto-saving",
          "Auto-saving changes to cloud..." },
        { false, SaveStatus::saved, SaveStatus::saved, "Saved", "All changes saved to cloud" },
        { false, SaveStatus::error, SaveStatus::error, "Save failed",
          "Auto-save failed. Click to retry." },
        { true, SaveStatus::saving, SaveStatus::saving, "Auto-saving",
          "Auto-saving changes to cloud..." },
        { true, SaveStatus::saved, SaveStatus::error, "Offline",
          "You're offline. Changes will sync when you reconnect. Click to retry." },
        { true, SaveStatus::error, SaveStatus::error, "Save failed",
          "You're offline. Changes will sync when you reconnect. Click to retry." },
    };
    for (const auto &c : cases) {
        const SaveIndicatorState state = SaveIndicatorState::of(c.status, c.offline);
        EXPECT_EQ(state.displayed, c.displayed) << c.text;
        EXPECT_EQ(state.text, c.text);
        EXPECT_EQ(state.help, c.help);
    }
}

TEST(PulsingWaveform, BarsAndLength)
{
    // Zero, negative and NaN lengths share one fallback label. A plain test for "not above zero"
    // by <= would let NaN through, as it compares false.
    EXPECT_EQ(PulsingWaveform::durationLabel(0), "0:45");
    EXPECT_EQ(PulsingWaveform::durationLabel(-3), "0:45");
    EXPECT_EQ(PulsingWaveform::durationLabel(std::nan("")), "0:45");
    // Seconds are cut, not rounded, so 59.9 doesn't become a full minute. Minutes run past the
    // hour: 3725 is 62 * 60 + 5.
    EXPECT_EQ(PulsingWaveform::durationLabel(59.9), "0:59");
    EXPECT_EQ(PulsingWaveform::durationLabel(125.7), "2:05");
    EXPECT_EQ(PulsingWaveform::durationLabel(3725), "62:05");
    EXPECT_EQ(PulsingWaveform::bars(123, 32, 0).at(5).rect.width(), 0);
    const auto bars = PulsingWaveform::bars(165, 32, 0);
    EXPECT_EQ(bars.at(0).rect.width(), 1);
    EXPECT_NEAR(bars.at(0).rect.height(), 0.35 * 30 * 32 / 100, 1e-9); // at rest
    EXPECT_EQ(PulsingWaveform::barColor(0, true), QColor(71, 85, 105));
    EXPECT_EQ(PulsingWaveform::barColor(1, false), QColor(129, 140, 248));
    // 1.6 s on, bar 0 has breathed once; bar 11 is 0.28 s into its first breath.
    const auto later = PulsingWaveform::bars(165, 32, 1.6);
    EXPECT_NEAR(later.at(0).level, 0, 1e-9);
    EXPECT_GT(later.at(11).level, 0);
}

TEST(HighlightedLabel, OneLineOfPlainText)
{
    // Each break character becomes one space, so "\r\n" leaves two and the length stays 6; offsets
    // counted in the original text still fit.
    EXPECT_EQ(HighlightedLabel::oneLine("a\nb\r\nc"), "a b  c");
}

} // namespace
} // namespace vesko::test
