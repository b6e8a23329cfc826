#pragma once

#include <QString>

namespace vesko {

// The code as the service takes it: the decimal digits of the typed text in order, written as
// the ASCII digits 0–9 (digits of other scripts are converted, everything else is dropped), and
// at most `maxLength` of them when a limit is given.
QString cleanVerificationCode(const QString &typed, int maxLength = -1);

} // namespace vesko
