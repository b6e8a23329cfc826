#pragma once

#include <QString>

#include <optional>

namespace vesko {

// Compares two build versions number by number ("1.10" is newer than "1.9"; "1.2" equals
// "1.2.0"). Returns -1, 0 or 1, or none when either is not dot-separated decimal numbers: such a
// version is never taken for newer.
std::optional<int> compareVersions(const QString &left, const QString &right);

} // namespace vesko
