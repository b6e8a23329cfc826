#include "settings/settings_kit.h"

#include <algorithm>

namespace vesko {

double lineHeightExtra(double multiple, double fontSize)
{
    // A multiple of 1.5 at size 20 gives 6; 1.0 gives 0.
    return std::max(0.0, (multiple - 1.2) * fontSize);
}

} // namespace vesko
