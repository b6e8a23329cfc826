#include "signin/verification_code.h"

#include <QChar>

namespace vesko {

QString cleanVerificationCode(const QString &typed, int maxLength)
{
    QString digits;
    for (const char32_t codePoint : typed.toUcs4()) {
        if (maxLength >= 0 && digits.size() >= maxLength)
            break;
        if (QChar::category(codePoint) != QChar::Number_DecimalDigit)
            continue;
        const int value = QChar::digitValue(codePoint);
        if (value >= 0 && value <= 9)
            digits.append(QChar(u'0' + value));
    }
    return digits;
}

} // namespace vesko
