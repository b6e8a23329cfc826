#pragma once

#include <QByteArray>
#include <QImage>

namespace vesko::test {

// The picture as a real HEIC file, HEVC-coded by libheif's encoder. `orientation` is the EXIF
// orientation written into the file (1: as stored; 6: a reader must turn it a quarter clockwise),
// so a reader that honours it shows `image` turned. Empty when no HEVC encoder is at hand.
QByteArray encodeHeic(const QImage &image, int orientation = 1, int quality = 70);

} // namespace vesko::test
