#pragma once

#include <QString>

#include <optional>

namespace vesko {

// Where and what dictation has written into a text the user may edit too. Offsets (`anchor`,
// the length of `inserted`) are UTF-16 code units, the unit of a text field's selection; the
// counts (`consumed`, `writtenCount`) are characters of the transcript (grapheme clusters).
struct DictationInsertion
{
    int anchor = 0;
    // The fragment dictation last put at `anchor`, spaces included.
    QString inserted;
    // The whole text as dictation last wrote it, or as it was when dictation started.
    QString lastWritten;
    // Characters at the start of the transcript that already belong to the text.
    int consumed = 0;
    // Characters the transcript had at the last write.
    int writtenCount = 0;

    // The record at the start of a dictation: at the caret when there is one, else at the end,
    // clamped to the text.
    static DictationInsertion startingAt(std::optional<int> caret, const QString &text);

    // Fits the whole transcript so far into `text` in place of the previous fragment; after a
    // user edit it continues at the end without rewriting what is there. Returns the new text.
    QString apply(const QString &transcript, const QString &text);
    // The text without the dictated fragment, unless the user changed the text since the last
    // write (then it is returned unchanged).
    QString removeInserted(const QString &text);

    bool operator==(const DictationInsertion &) const = default;
};

// The caret of the focused text field when its text equals `matching`: the end of its
// selection, or the cursor when nothing is selected. Nothing when no text field has focus, the
// focused one holds another text, or there is no GUI application.
std::optional<int> focusedCaretLocation(const QString &matching);

} // namespace vesko
