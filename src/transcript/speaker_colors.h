#pragma once

#include "design/color_tokens.h"
#include "model/note_record.h"

#include <QString>

#include <array>

namespace vesko {

// The six colours that tell a note's speakers apart, by position in the note's speaker list.
const std::array<ColorToken, 6> &speakerPalette();
// The signed-in user's own colour.
inline constexpr ColorToken ownerSpeakerColor = ColorToken::amber;

// A turn's colour: the owner's colour for the user's record, else the palette colour of the
// record's position; an id without a record takes the first palette colour.
ColorToken speakerColor(const QString &speakerId, const Note &note);
// A speaker chip's colour: the palette colour of the record's position whoever it is; an id
// without a record takes the second palette colour.
ColorToken speakerPaletteColor(const QString &speakerId, const Note &note);

} // namespace vesko
