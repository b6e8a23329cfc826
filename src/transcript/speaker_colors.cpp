/*
 * Picks colours for speakers from their index in the note's speaker list, so reordering that list
 * recolours them.
 */
#include "transcript/speaker_colors.h"

#include <optional>

namespace vesko {

namespace {

std::optional<qsizetype> speakerPosition(const QString &speakerId, const Note &note)
{
    // With duplicate ids the first record wins.
    for (qsizetype i = 0; i < note.speakers.size(); ++i)
        if (note.speakers.at(i).id == speakerId)
            return i;
    return std::nullopt;
}

} // namespace

const std::array<ColorToken, 6> &speakerPalette()
{
    static constexpr std::array<ColorToken, 6> palette {
        ColorToken::speakerBlue, ColorToken::speakerViolet, ColorToken::speakerPink,
        ColorToken::emerald,     ColorToken::speakerAmber,  ColorToken::speakerCyan,
    };
    return palette;
}

ColorToken speakerColor(const QString &speakerId, const Note &note)
{
    const std::optional<qsizetype> position = speakerPosition(speakerId, note);
    if (!position)
        return speakerPalette()[0];
    // An absent owner flag counts as not the owner. The owner still occupies a position, so the
    // others' colours do not shift.
    if (note.speakers.at(*position).isOwner.value_or(false))
        return ownerSpeakerColor;
    // The palette repeats after six: position 7 takes entry 1.
    return speakerPalette()[size_t(*position % 6)];
}

ColorToken speakerPaletteColor(const QString &speakerId, const Note &note)
{
    const std::optional<qsizetype> position = speakerPosition(speakerId, note);
    // No owner check here: an owner at position 2 gets speakerPink on a chip but ownerSpeakerColor
    // on a turn.
    return speakerPalette()[position ? size_t(*position % 6) : 1];
}

} // namespace vesko
