#pragma once

#include <QString>

namespace vesko {

// Puts `text` on the system clipboard and reads it back: true only when the clipboard holds it,
// so that a view says "copied" only when it was. False without a GUI application (tests of
// models without a window) or when the clipboard did not take the text.
bool copyToClipboard(const QString &text);

} // namespace vesko
