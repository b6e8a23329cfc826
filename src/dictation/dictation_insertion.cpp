/*
 * Splices a growing transcript into text the user may edit. startingAt() fixes the anchor, apply()
 * replaces the previous fragment with the part of the transcript not yet consumed, and
 * removeInserted() takes the fragment out again. Both of these compare the text with lastWritten:
 * a difference means it was edited elsewhere, so the old offsets no longer hold.
 * focusedCaretLocation() reads a caret from Qt's focus object.
 */
#include "dictation/dictation_insertion.h"

#include "dictation/dictation_spacing.h"

#include <QGuiApplication>
#include <QVariant>

#include <algorithm>

namespace vesko {

DictationInsertion DictationInsertion::startingAt(std::optional<int> caret, const QString &text)
{
    const int length = int(text.size());
    DictationInsertion insertion;
    insertion.anchor = std::clamp(caret.value_or(length), 0, length);
    insertion.lastWritten = text;
    return insertion;
}

QString DictationInsertion::apply(const QString &transcript, const QString &text)
{
    if (text != lastWritten) {
        // The user (or the composer) changed the text: what was written stays where it is, and
        // dictation goes on at the end.
        consumed = writtenCount;
        anchor = int(text.size());
        inserted.clear();
    }
    const QString newPart = DictationSpacing::droppingCharacters(transcript, consumed);
    const int length = int(text.size());
    const int a = std::min(length, anchor);
    const int r = std::min(length - a, int(inserted.size()));
    const QString prefix = text.left(a);
    const QString suffix = text.mid(a + r);
    const QString fragment = DictationSpacing::pad(newPart, prefix, suffix);
    const QString result = prefix + fragment + suffix;
    anchor = a;
    inserted = fragment;
    lastWritten = result;
    // Counts the whole transcript, not newPart, since consumed is measured from the transcript's
    // start. After 10 characters written and a user edit, the next call skips those 10.
    writtenCount = DictationSpacing::characterCount(transcript);
    return result;
}

QString DictationInsertion::removeInserted(const QString &text)
{
    if (text != lastWritten || inserted.isEmpty()) {
        inserted.clear();
        return text;
    }
    const int length = int(text.size());
    const int a = std::min(length, anchor);
    const int r = std::min(length - a, int(inserted.size()));
    const QString result = text.left(a) + text.mid(a + r);
    inserted.clear();
    lastWritten = result;
    // Marks the removed words as used, so a later apply() with a longer transcript does not bring
    // them back.
    consumed = writtenCount;
    return result;
}

std::optional<int> focusedCaretLocation(const QString &matching)
{
    // The application object may be a plain QCoreApplication, which has no focus object.
    if (!qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
        return std::nullopt;
    const QObject *focused = QGuiApplication::focusObject();
    if (!focused)
        return std::nullopt;
    // Qt Quick's TextInput and TextEdit (and the controls built on them) publish these.
    const QVariant text = focused->property("text");
    const QVariant cursor = focused->property("cursorPosition");
    if (text.typeId() != QMetaType::QString || !cursor.isValid())
        return std::nullopt;
    if (text.toString() != matching)
        return std::nullopt;
    // A focus object without selection properties yields 0 for both, which falls through to the
    // cursor.
    const int selectionStart = focused->property("selectionStart").toInt();
    const int selectionEnd = focused->property("selectionEnd").toInt();
    const int caret = selectionEnd > selectionStart ? selectionEnd : cursor.toInt();
    if (caret < 0)
        return std::nullopt;
    return caret;
}

} // namespace vesko
