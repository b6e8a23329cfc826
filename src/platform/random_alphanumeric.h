#pragma once

#include <QString>
#include <QtGlobal>

#include <functional>

namespace vesko {

// A text of `length` characters, each drawn independently and uniformly from the digits and the
// lower-case letters "0123456789abcdefghijklmnopqrstuvwxyz" with the system's secure random
// source. Draws that would favour some characters (the top of the 32-bit range that 36 does not
// divide) are thrown away and drawn again. A length of 0 or less gives the empty text.
QString randomAlphanumericString(int length);

// The same over the given source of 32-bit draws, for tests.
QString randomAlphanumericString(int length, const std::function<quint32()> &draw);

} // namespace vesko
