#include "signin/verification_code.h"

#include <gtest/gtest.h>

using namespace vesko;

TEST(VerificationCodeTest, KeepsDecimalDigitsAsAscii)
{
    struct Case
    {
        QString typed;
        int maxLength;
        QString expected;
    };
    const QList<Case> cases = {
        { "123456", -1, "123456" },
        { "123 456", -1, "123456" },
        { "123-456", -1, "123456" },
        { "12a3", -1, "123" },
        { "1234567", 6, "123456" },
        { "1234567", -1, "1234567" },
        { "", 6, "" },
        // Digits of other scripts count as the digits they are and go out in ASCII.
        { QString::fromUtf8("١٢٣٤٥٦"), -1, "123456" },
        { QString::fromUtf8("１２３-４５６"), -1, "123456" },
        { QString::fromUtf8("१२३४५६"), 6, "123456" },
        { QString::fromUtf8("\U0001D7D9\U0001D7DA3456"), -1, "123456" }, // outside the BMP
        // Numbers that are not decimal digits are not part of a code.
        { QString::fromUtf8("½²Ⅻ123"), -1, "123" },
    };
    for (const Case &c : cases)
        EXPECT_EQ(cleanVerificationCode(c.typed, c.maxLength), c.expected) << c.typed.toStdString();
}
