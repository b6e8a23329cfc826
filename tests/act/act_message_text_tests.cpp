#include "act/act_message_text.h"
#include "platform/info_dictionary.h"

#include <QUrlQuery>

#include <gtest/gtest.h>

namespace vesko::test {

using namespace Qt::StringLiterals;
namespace S = ActMessageText;

TEST(ActMessageText, SplittingOnNewlines)
{
    struct Case
    {
        QString text;
        int max;
        bool omit;
        QStringList pieces;
    };
    const Case cases[] = {
        { u""_s, -1, true, {} },
        { u""_s, -1, false, { u""_s } },
        { u"a\r\nb"_s, -1, false, { u"a"_s, u"b"_s } },
        { u"a\n\nb"_s, -1, false, { u"a"_s, u""_s, u"b"_s } },
        { u"a\n\nb"_s, -1, true, { u"a"_s, u"b"_s } },
        { u"a\u2028b\u0085c\u000Bd"_s, -1, true, { u"a"_s, u"b"_s, u"c"_s, u"d"_s } },
        { u"a\nb\nc"_s, 1, false, { u"a"_s, u"b\nc"_s } },
    };
    for (const Case &c : cases)
        EXPECT_EQ(S::splitOnNewlines(c.text, c.max, c.omit), c.pieces) << c.text.toStdString();
    EXPECT_EQ(S::replyBarText(u"  Line one\n\nline two \r\n"_s), u"Line one line two"_s);
    EXPECT_EQ(S::replyBarText(u"\n \n"_s), QString());
    EXPECT_EQ(S::replyBarTitle(ActMessageRole::vesko), u"Replying to Vesko"_s);
    EXPECT_EQ(S::replyQuoteAccessibleName(ActMessageRole::user, u"hi"_s), u"In reply to you: hi"_s);
}

TEST(ActMessageText, TheSharedLinkAndTheMailBody)
{
    const QUrl url = S::shareUrl();
    EXPECT_EQ(url.scheme(), u"https"_s);
    EXPECT_EQ(url.host(), InfoDictionary::main().websiteHost());
    EXPECT_EQ(url.path(), u"/"_s);
    EXPECT_EQ(url.query(), u"utm_source=mac_share&utm_medium=act_message"_s);
    // The host is the build's website, as on the About page, wherever the build points it.
    const auto configured = [](const char *host) {
        return S::shareUrl(InfoDictionary(QJsonObject { { "VeskoWebsiteHost", host } }));
    };
    EXPECT_EQ(configured("vesko.test").toString(),
              u"https://vesko.test/?utm_source=mac_share&utm_medium=act_message"_s);
    EXPECT_EQ(configured(" localhost:8443 ").toString(),
              u"https://localhost:8443/?utm_source=mac_share&utm_medium=act_message"_s);
    EXPECT_EQ(configured("").host(), InfoDictionary().websiteHost());
    // The message's text cannot add headers or recipients to the mail.
    const QUrl mail = S::shareMailUrl(u"Done & dusted?\ncc=eve@example.com"_s);
    EXPECT_EQ(mail.scheme(), u"mailto"_s);
    const QUrlQuery query(mail);
    EXPECT_EQ(query.queryItems().size(), 1);
    EXPECT_EQ(query.queryItemValue(u"body"_s, QUrl::FullyDecoded),
              u"Done & dusted?\ncc=eve@example.com\n\n"_s + url.toString());
    EXPECT_TRUE(mail.path().isEmpty());
}

} // namespace vesko::test
