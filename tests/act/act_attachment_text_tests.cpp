#include "act/act_attachment_text.h"

#include <gtest/gtest.h>

namespace vesko::test {

using namespace Qt::StringLiterals;
namespace S = ActAttachmentText;

TEST(ActAttachmentText, ShownPhotoSizes)
{
    struct Case
    {
        std::optional<double> w;
        std::optional<double> h;
        double maxSide;
        QSizeF expected;
    };
    const Case cases[] = {
        { 4000, 3000, 260, { 260, 195 } }, { 1000, 4000, 260, { 72, 260 } },
        { 100, 50, 260, { 260, 130 } },    { {}, {}, 260, { 260, 195 } },
        { 0, 0, 260, { 260, 260 } },       { 4000, 3000, 200, { 200, 150 } },
        { 3000, 10, 260, { 260, 56 } },
    };
    for (const Case &c : cases)
        EXPECT_EQ(S::attachmentImageSize(c.w, c.h, c.maxSide), c.expected)
            << c.w.value_or(-1) << "x" << c.h.value_or(-1);
}

TEST(ActAttachmentText, CaptionsAndTileTexts)
{
    EXPECT_EQ(S::fileCardCaption(u"report.final.pdf"_s, 2'400'000), u"PDF · 2.4 MB"_s);
    EXPECT_EQ(S::fileCardCaption(u"notes"_s, 0), QString());
    EXPECT_EQ(S::fileCardCaption(u"notes"_s, 999), u"999 bytes"_s);
    EXPECT_EQ(S::draftBadgeText(u"archive.backup.tar.gz"_s), u"GZ"_s);
    EXPECT_EQ(S::draftBadgeText(u"README"_s), u"FILE"_s);
    EXPECT_EQ(S::draftBadgeText(u"data.jsonld"_s), u"JSON"_s);
    EXPECT_EQ(S::draftStatusText(u"uploading"_s, {}, 10), u"Uploading…"_s);
    EXPECT_EQ(S::draftStatusText(u"failed"_s, u"Couldn’t read this file"_s, 10),
              u"Couldn’t read this file · Retry"_s);
    EXPECT_EQ(S::draftStatusText(u"ready"_s, {}, 0), QString());
    EXPECT_EQ(S::draftStatusText(u"ready"_s, {}, 1'500'000), u"1.5 MB"_s);
    EXPECT_EQ(S::draftAccessibilityText(true, u"a.png"_s, u"preparing"_s, {}),
              u"Photo a.png, uploading"_s);
    EXPECT_EQ(S::draftAccessibilityText(false, u"b.pdf"_s, u"failed"_s, u"Too big"_s),
              u"File b.pdf, Too big. Click to try again."_s);
    EXPECT_EQ(S::draftAccessibilityText(false, u"b.pdf"_s, u"ready"_s, {}), u"File b.pdf"_s);
}

} // namespace vesko::test
