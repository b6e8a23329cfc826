#pragma once

class QWindow;

namespace vesko {

// What the settings modal does with a key press, by its rules in order: only Escape counts; an
// application-modal window or another window (a sheet, a dialog of its own) has it; an open
// select closes itself; the search palette and the delete-account dialog above take it; on the
// Connectors page a search text is cleared first; otherwise the modal closes.
struct SettingsEscapeContext
{
    bool isEscape = true;
    bool applicationModal = false;
    bool otherWindow = false; // no window, another window, or an overlay of the window above
    bool selectMenuOpen = false;
    bool searchOpen = false;
    bool deleteAccountOpen = false;
    bool connectorsWithQuery = false;
};

enum class SettingsEscape { ignore, clearQuery, close };

SettingsEscape settingsEscapeRule(const SettingsEscapeContext &context);

// The first rules of every settings key handler: the key press belongs to `window` only when no
// application-modal window runs and `window` has the keyboard.
bool keyBelongsTo(const QWindow *window);

} // namespace vesko
