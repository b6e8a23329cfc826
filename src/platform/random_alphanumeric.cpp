#include "platform/random_alphanumeric.h"

#include <QRandomGenerator>

#include <limits>

namespace vesko {

namespace {

constexpr char kAlphabet[] = "0123456789abcdefghijklmnopqrstuvwxyz";
constexpr quint32 kAlphabetSize = sizeof(kAlphabet) - 1;
// The largest multiple of 36 that a draw can reach; draws at or above it are redrawn, so every
// remainder is equally likely.
constexpr quint64 kFairLimit
    = (quint64(std::numeric_limits<quint32>::max()) + 1) / kAlphabetSize * kAlphabetSize;

} // namespace

QString randomAlphanumericString(int length, const std::function<quint32()> &draw)
{
    QString text;
    if (length <= 0)
        return text;
    text.reserve(length);
    while (text.size() < length) {
        const quint32 value = draw();
        if (value >= kFairLimit)
            continue;
        text.append(QLatin1Char(kAlphabet[value % kAlphabetSize]));
    }
    return text;
}

QString randomAlphanumericString(int length)
{
    return randomAlphanumericString(length, [] { return QRandomGenerator::system()->generate(); });
}

} // namespace vesko
