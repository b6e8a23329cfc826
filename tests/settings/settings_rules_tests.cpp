// The settings' pure rules: sizes, key tables, Escape, the names and texts that follow data.
#include "settings/settings_account_model.h"
#include "settings/settings_escape.h"
#include "settings/settings_fields.h"
#include "settings/settings_kit.h"
#include "settings/settings_modal_model.h"
#include "settings/settings_notifications_model.h"
#include "settings/settings_options.h"
#include "settings/settings_select_model.h"
#include "settings/voice_profile_card_model.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>

#include <gtest/gtest.h>

using namespace vesko;

namespace {

// Each value carries its index, so a test can tell which row was chosen: row 3 is "v3", labelled
// "Option 3". A count of 0 gives an empty list.
QList<SettingsSelectOption> options(int count)
{
    QList<SettingsSelectOption> list;
    for (int i = 0; i < count; ++i)
        list.append({ QStringLiteral("v%1").arg(i), QStringLiteral("Option %1").arg(i) });
    return list;
}

} // namespace

// The sizes come from measured text widths that are set from outside, so plain numbers can stand
// in for fonts here. The trigger follows from the label alone; the menu depends on the trigger and
// on the widest option.
TEST(SettingsSelectSizes, TriggerMenuAndHeight)
{
    struct Case
    {
        double labelWidth;
        double optionsWidth;
        double trigger;
        double menu;
    };
    // The trigger is the label plus 50, held between 190 and 280: 180 gives 230, while 400 would
    // give 450 and stops at 280. The menu is the widest option plus 61, at most 340 and at least
    // the trigger: 240 gives 301, 400 would give 461 and stops at 340, and 150 gives 211, which
    // the 230 trigger overrides.
    const Case cases[] = {
        { 0, 0, 190, 190 }, // not measured yet
        { 60, 100, 190, 190 }, // a short label: the least trigger
        { 180, 150, 230, 230 }, // the menu at least as wide as the trigger
        { 180, 240, 230, 301 }, // wide enough for the widest label plus 61
        { 400, 100, 280, 280 }, // a long label: capped
        { 100, 400, 190, 340 }, // never wider than 340
    };
    for (const Case &c : cases) {
        SettingsSelectModel select;
        select.setLabelWidth(c.labelWidth);
        select.setOptionsWidth(c.optionsWidth);
        EXPECT_DOUBLE_EQ(select.triggerWidth(), c.trigger) << c.labelWidth;
        EXPECT_DOUBLE_EQ(select.menuWidth(), c.menu) << c.labelWidth << " " << c.optionsWidth;
    }

    // Each row after the first adds 34.6: one row is 47.6 and three are 47.6 + 2 × 34.6 = 116.8.
    // Nine rows would need 324.4, so the height stops at 300 from there on. An empty list still
    // has 14.
    const std::pair<int, double> heights[]
        = { { 0, 14 }, { 1, 47.6 }, { 3, 116.8 }, { 8, 289.8 }, { 9, 300 }, { 40, 300 } };
    for (const auto &[count, height] : heights) {
        SettingsSelectModel select;
        select.setOptions(options(count));
        EXPECT_NEAR(select.menuHeight(), height, 1e-9) << count;
        // The indicators start at nine options, the same count at which the height reaches its
        // cap, so they show exactly when rows no longer fit.
        EXPECT_EQ(select.showsScrollIndicators(), count >= 9) << count;
    }
}

TEST(SettingsSelectKeys, WhatEachKeyDoesWhileOpen)
{
    // `taken` is the return value of the key handler: false leaves the key to whoever handles it
    // next. `chosen` without a value means that no change may be requested at all, which differs
    // from requesting an empty string.
    struct Case
    {
        const char *name;
        int active;
        int key;
        bool taken;
        int activeAfter;
        bool openAfter;
        std::optional<QString> chosen;
        bool focusesTrigger;
    };
    // Five options; the value is "v1".
    const Case cases[] = {
        { "return commits", 3, Qt::Key_Return, true, 3, false, "v3", true },
        { "space commits", 0, Qt::Key_Space, true, 0, false, "v0", true },
        { "keypad enter commits", 4, Qt::Key_Enter, true, 4, false, "v4", true },
        { "the chosen value again", 1, Qt::Key_Return, true, 1, false, "v1", true },
        { "escape closes", 2, Qt::Key_Escape, true, 2, false, std::nullopt, true },
        { "tab closes and goes on", 2, Qt::Key_Tab, false, 2, false, std::nullopt, false },
        { "home", 3, Qt::Key_Home, true, 0, true, std::nullopt, false },
        { "end", 1, Qt::Key_End, true, 4, true, std::nullopt, false },
        { "down", 1, Qt::Key_Down, true, 2, true, std::nullopt, false },
        { "down on the last row", 4, Qt::Key_Down, true, 4, true, std::nullopt, false },
        { "up", 3, Qt::Key_Up, true, 2, true, std::nullopt, false },
        { "up on the first row", 0, Qt::Key_Up, true, 0, true, std::nullopt, false },
        { "another key", 2, Qt::Key_A, false, 2, true, std::nullopt, false },
    };
    // A new model for each row of the table keeps an open menu or a moved highlight from leaking
    // into the next case.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        SettingsSelectModel select;
        // Attached before the options are set, so the tester also watches the rows arrive and not
        // just the finished list.
        QAbstractItemModelTester tester(&select);
        select.setOptions(options(5));
        select.setValue("v1");
        select.openMenu();
        EXPECT_EQ(select.activeIndex(), 1) << "opens on the value's row";
        // Has to come after openMenu(), which puts the highlight on the value's row and would
        // overwrite an earlier setting.
        select.setActiveIndex(c.active);
        // The spies start after the set-up, so they count only what the key itself causes.
        QSignalSpy chosen(&select, &SettingsSelectModel::changeRequested);
        QSignalSpy focus(&select, &SettingsSelectModel::focusTrigger);

        EXPECT_EQ(select.handleMenuKey(c.key), c.taken);
        EXPECT_EQ(select.activeIndex(), c.activeAfter);
        EXPECT_EQ(select.isOpen(), c.openAfter);
        // An assertion that ends the test, because first() below must not be called on an empty
        // list. Committing the value already set still counts as one request.
        ASSERT_EQ(chosen.size(), c.chosen ? 1 : 0);
        if (c.chosen) {
            EXPECT_EQ(chosen.first().first().toString(), *c.chosen);
        }
        EXPECT_EQ(focus.size(), c.focusesTrigger ? 1 : 0);
        // A commit only sends changeRequested; the value stays "v1" until the owner calls
        // setValue(). This lets the owner turn a choice down without having to undo it.
        EXPECT_EQ(select.value(), "v1") << "the select never changes its own value";
    }
}

// Walks one model through closed, open, closed again and disabled, so the order of the steps
// matters. A second model without options covers the empty menu.
TEST(SettingsSelectKeys, ClosedDisabledEmptyAndUnknownValue)
{
    SettingsSelectModel select;
    select.setOptions(options(3));
    select.setValue("gone");
    EXPECT_EQ(select.selectedLabel(), "gone") << "a value no option has shows as it is";
    EXPECT_FALSE(select.handleMenuKey(Qt::Key_Return)) << "closed: every key passes";

    EXPECT_TRUE(select.handleTriggerKey());
    EXPECT_TRUE(select.isOpen());
    EXPECT_EQ(select.activeIndex(), 0) << "no row has the value: the first is highlighted";
    // Highlight and selection are separate: row 0 is active here, yet no row reports itself as
    // selected, because that role depends on the value "gone" and not on the active index.
    for (int row = 0; row < 3; ++row)
        EXPECT_FALSE(select.data(select.index(row), SettingsSelectModel::IsSelectedRole).toBool());
    EXPECT_FALSE(select.handleTriggerKey()) << "already open";
    select.toggleMenu();
    EXPECT_FALSE(select.isOpen());

    select.setDisabled(true);
    // A disabled select must not take the key either, or the key would be lost without any effect.
    EXPECT_FALSE(select.handleTriggerKey());
    EXPECT_FALSE(select.isOpen());

    SettingsSelectModel empty;
    QSignalSpy chosen(&empty, &SettingsSelectModel::changeRequested);
    empty.openMenu();
    EXPECT_TRUE(empty.handleMenuKey(Qt::Key_Return)) << "consumed, although nothing to choose";
    EXPECT_TRUE(empty.isOpen());
    // An index outside the rows is what an empty menu has to commit; it must be dropped without a
    // request.
    empty.commit(-1);
    EXPECT_TRUE(chosen.isEmpty());
}

// The option values are compared as well as the labels, since the value is what changeRequested
// hands on. Changing one of these strings changes what gets stored, not just what is shown.
TEST(SettingsOptionTables, ValuesTheServiceKnows)
{
    EXPECT_EQ(SettingsOptionTables::displayLanguage().size(), 7);
    EXPECT_EQ(SettingsOptionTables::summarizationLanguage().first().value, "auto");
    EXPECT_EQ(SettingsOptionTables::summarizationModel().last(),
              (SettingsSelectOption { "qwen/qwen-2.5-72b-instruct", "Qwen 2.5 72B" }));
    EXPECT_EQ(SettingsOptionTables::voiceIsolation().at(2),
              (SettingsSelectOption { "studio", "Studio (Quiet room)" }));
    // The views get the same rows.
    SettingsSelectModel select;
    // Passes the rows in the form the views receive and reads them back as a typed list, so a
    // field lost in the conversion would show up as a difference.
    select.setOptionsValue(SettingsOptions().voiceIsolation());
    EXPECT_EQ(select.options(), SettingsOptionTables::voiceIsolation());
}

// Each case sets just the fields that matter and leaves the others at their defaults. The last
// case, with nothing set, gives `close`, so isEscape is true by default and the conditions are
// false.
TEST(SettingsEscape, RulesInOrder)
{
    using E = SettingsEscape;
    struct Case
    {
        const char *name;
        SettingsEscapeContext context;
        E result;
    };
    // `ignore` means that the settings leave the key alone, so whatever lies above can react to
    // it. The case with two conditions fixes the order: an open select wins over a search text,
    // and the text is cleared by a later Escape.
    const Case cases[] = {
        { "another key", { .isEscape = false }, E::ignore },
        { "an application-modal window", { .applicationModal = true }, E::ignore },
        { "another window or an overlay above", { .otherWindow = true }, E::ignore },
        { "an open select closes itself", { .selectMenuOpen = true }, E::ignore },
        { "the search palette", { .searchOpen = true }, E::ignore },
        { "the delete-account dialog", { .deleteAccountOpen = true }, E::ignore },
        { "the connectors search first", { .connectorsWithQuery = true }, E::clearQuery },
        { "a select before the search text",
          { .selectMenuOpen = true, .connectorsWithQuery = true },
          E::ignore },
        { "otherwise the modal closes", {}, E::close },
    };
    for (const Case &c : cases)
        EXPECT_EQ(settingsEscapeRule(c.context), c.result) << c.name;
}

// The card height is nine tenths of the window for 700 and 600, giving 630 and 540. At 800 that
// would be 720, so the limit of 680 applies. Tiny windows such as 30 give 0, never a negative
// size.
TEST(SettingsModalLayout, CardAndPageSizes)
{
    const std::pair<double, double> heights[]
        = { { 800, 680 }, { 700, 630 }, { 600, 540 }, { 30, 0 }, { 10, 0 } };
    for (const auto &[window, card] : heights)
        EXPECT_DOUBLE_EQ(settingsCardHeight(window), card) << window;
    // The width leaves 40 in total beside the card and stops at 980: 900 gives 860, and 1020 is
    // the first window wide enough for the full card.
    EXPECT_DOUBLE_EQ(settingsCardWidth(1320), 980);
    EXPECT_DOUBLE_EQ(settingsCardWidth(1020), 980);
    EXPECT_DOUBLE_EQ(settingsCardWidth(900), 860);
    // The page gets the card height less 72, so 680 gives 608; a card of 50 would give -22 and is
    // held at 0.
    EXPECT_DOUBLE_EQ(settingsPageMinimumHeight(680), 608);
    EXPECT_DOUBLE_EQ(settingsPageMinimumHeight(50), 0);
}

// The extra is the factor's excess over 1.2 times the font size: (1.5 - 1.2) × 13 = 3.9 and (1.6 -
// 1.2) × 18 = 7.2. A factor below 1.2 gives 0 rather than a negative spacing.
TEST(SettingsKitRules, LineHeightExtra)
{
    EXPECT_DOUBLE_EQ(lineHeightExtra(1.2, 13), 0);
    EXPECT_DOUBLE_EQ(lineHeightExtra(1.0, 13), 0);
    EXPECT_NEAR(lineHeightExtra(1.5, 13), 3.9, 1e-9);
    EXPECT_NEAR(lineHeightExtra(1.6, 18), 7.2, 1e-9);
}

TEST(SettingsTexts, NamesThemesAndTheVoiceRow)
{
    struct NameCase
    {
        std::optional<QString> displayName;
        QString email;
        QString shown;
    };
    // Without a display name, or with an empty one, the first part of the address between "@"
    // signs that is not empty is shown. That is why "@example.com" gives "example.com", while
    // "@@@" has no such part and is shown whole.
    const NameCase names[] = {
        { QString("Ada Lovelace"), "ada@example.com", "Ada Lovelace" },
        { QString("   "), "ada@example.com", "   " }, // blanks count as a name
        { QString(""), "ada@example.com", "ada" },
        { std::nullopt, "grace@example.com", "grace" },
        { std::nullopt, "no-at-sign", "no-at-sign" },
        { std::nullopt, "@example.com", "example.com" },
        { std::nullopt, "@@@", "@@@" },
        { std::nullopt, "", "" },
    };
    for (const NameCase &c : names) {
        VeskoUser user;
        user.email = c.email;
        user.displayName = c.displayName;
        EXPECT_EQ(shownName(user), c.shown) << c.email.toStdString();
    }

    // The stored text must match exactly, including case, so "Dark" falls back to "auto" just like
    // an empty or unknown theme.
    const std::pair<QString, QString> themes[] = {
        { "light", "light" }, { "dark", "dark" }, { "auto", "auto" },
        { "", "auto" },       { "Dark", "auto" }, { "sepia", "auto" },
    };
    for (const auto &[stored, shown] : themes)
        EXPECT_EQ(selectedTheme(stored), shown) << stored.toStdString();
    EXPECT_EQ(themeCaption("dark"), "Easier on the eyes in low light.");
    EXPECT_EQ(themeCaption("auto"),
              "Follows your device's appearance, switching with it automatically.");

    EXPECT_EQ(voiceProfileRowButton(true), "Manage Voice Profile");
    EXPECT_EQ(voiceProfileRowButton(false), "+ Add your voice profile");
    EXPECT_EQ(voiceProfileRowDescription(true),
              QString::fromUtf8("Active · Vesko labels you as “You” in new recordings"));
}

TEST(SettingsNotificationRules, EmailSwitchesDisabled)
{
    struct Case
    {
        bool loaded, loading, saving, disabled;
    };
    // The switches work only when the settings are loaded and neither a load nor a save is
    // running. The third case shows that a reload locks them even though earlier values are
    // present.
    const Case cases[] = {
        { false, false, false, true }, { false, true, false, true },  { true, true, false, true },
        { true, false, true, true },   { true, false, false, false },
    };
    for (const Case &c : cases)
        EXPECT_EQ(emailSwitchesDisabled(c.loaded, c.loading, c.saving), c.disabled)
            << c.loaded << c.loading << c.saving;
}

TEST(VoiceCardTexts, CountdownTimeAndProgress)
{
    // The button counts down from 12 and rounds the rest up: at 11.2 there are 0.8 seconds left,
    // shown as 1s. So "0s" never appears before "Done" at exactly 12.
    const std::pair<double, QString> buttons[] = {
        { 0, "Keep reading · 12s" },
        { 0.5, "Keep reading · 12s" },
        { 11.2, "Keep reading · 1s" },
        { 11.99, "Keep reading · 1s" },
        { 12, "Done" },
        { 31, "Done" },
    };
    for (const auto &[elapsed, title] : buttons)
        EXPECT_EQ(VoiceCard::recordingButtonTitle(elapsed), title) << elapsed;

    struct Case
    {
        double elapsed;
        QString time;
        double progress;
        QString value;
    };
    // Times are cut to whole seconds, while progress keeps the fraction: 12.9 shows 0:12 but gives
    // 12.9 / 20 = 0.645. Past the end, progress and the spoken value stop at 20 seconds, whereas
    // the time label runs on to 0:25.
    const Case cases[] = {
        { 0, "0:00 / 0:20", 0, "0 of 20 seconds" },
        { 10, "0:10 / 0:20", 0.5, "10 of 20 seconds" },
        { 12.9, "0:12 / 0:20", 0.645, "12 of 20 seconds" },
        { 20, "0:20 / 0:20", 1, "20 of 20 seconds" },
        { 25, "0:25 / 0:20", 1, "20 of 20 seconds" },
    };
    for (const Case &c : cases) {
        EXPECT_EQ(VoiceCard::timeLabel(c.elapsed), c.time) << c.elapsed;
        EXPECT_NEAR(VoiceCard::progress(c.elapsed), c.progress, 1e-9) << c.elapsed;
        EXPECT_EQ(VoiceCard::progressValue(c.elapsed), c.value) << c.elapsed;
    }
}

TEST(VoiceCardTexts, ProfileDetails)
{
    // Wraps the profile in an optional, because the cases also need the state where no profile has
    // been loaded.
    auto profile = [](std::optional<QString> recordedAt, std::optional<double> seconds) {
        return std::optional<VoiceProfile>(VoiceProfile { true, recordedAt, seconds });
    };
    struct Case
    {
        const char *name;
        QString owner;
        std::optional<VoiceProfile> profile;
        QStringList details;
    };
    // Each detail stands alone and is left out when its source is missing or unusable. 1e300
    // seconds fits no integer type, so that line must be dropped before any conversion. Noon UTC
    // is still 4 March from UTC-12 to just short of UTC+12.
    const Case cases[] = {
        { "nothing loaded", "Ada", std::nullopt, { "Calibrated for Ada" } },
        { "no owner", "", std::nullopt, {} },
        { "everything",
          "Ada",
          profile(QString("2026-03-04T12:00:00.000Z"), 20.5),
          { "Calibrated for Ada", "Recorded Mar 4, 2026", "21s of speech" } },
        { "halves away from zero, down", "", profile(std::nullopt, 20.4), { "20s of speech" } },
        { "a date that does not parse", "", profile(QString("yesterday"), std::nullopt), {} },
        { "a length beyond whole numbers", "", profile(std::nullopt, 1e300), {} },
    };
    for (const Case &c : cases)
        EXPECT_EQ(VoiceCard::profileDetails(c.owner, c.profile), c.details) << c.name;
}
