/*
 * Checks MultipartForm::parse against bodies built in memory. clientBody lays out a consent field
 * followed by an audio file under a given boundary; the tests read that form back, quote the
 * boundary in the header, or spoil the header or body and expect no form.
 */
#include "multipart_form.h"

#include <gtest/gtest.h>

using namespace vesko::devservice;

namespace {

// A body laid out byte for byte as the application's uploads are.
QByteArray clientBody(const QByteArray &boundary, const QByteArray &audio)
{
    return "--" + boundary + "\r\nContent-Disposition: form-data; name=\"consent\"\r\n\r\ntrue\r\n"
        + "--" + boundary
        + "\r\nContent-Disposition: form-data; name=\"audio\"; filename=\"voice-sample.m4a\"\r\n"
          "Content-Type: audio/mp4\r\n\r\n"
        + audio + "\r\n--" + boundary + "--\r\n";
}

} // namespace

TEST(MultipartFormTest, ReadsTheApplicationsUploadLayout)
{
    const QByteArray boundary = "VeskoBoundary-0F3C2A4B-1111-2222-3333-444455556666";
    // Bytes that look like a delimiter without being one must survive.
    const QByteArray audio = QByteArray("\x00\x01--Vesko\r\n--\r\n\xff", 17);
    // The audio's explicit length of 17 keeps the zero byte at its front, where a plain conversion
    // from the literal would stop. It covers the 16 written bytes plus the literal's closing zero.
    const auto form = MultipartForm::parse("multipart/form-data; boundary=" + boundary,
                                           clientBody(boundary, audio));
    // Assertions, not expectations, because the lines below dereference the result.
    ASSERT_TRUE(form);
    ASSERT_EQ(form->parts.size(), 2);
    EXPECT_EQ(form->field("consent"), QStringLiteral("true"));
    const MultipartForm::Part *file = form->part("audio");
    ASSERT_TRUE(file);
    EXPECT_EQ(file->fileName, QStringLiteral("voice-sample.m4a"));
    EXPECT_EQ(file->contentType, "audio/mp4");
    EXPECT_EQ(file->data, audio);
    EXPECT_FALSE(form->field("audio")) << "a file is no text field";
    EXPECT_FALSE(form->field("missing"));
}

TEST(MultipartFormTest, AcceptsAQuotedBoundary)
{
    const auto form
        = MultipartForm::parse("multipart/form-data; boundary=\"b\"", clientBody("b", "x"));
    ASSERT_TRUE(form);
    EXPECT_EQ(form->part("audio")->data, "x");
}

TEST(MultipartFormTest, RefusesWhatItCannotRead)
{
    const QByteArray good = clientBody("b", "data");
    struct Case
    {
        const char *name;
        QByteArray contentType;
        QByteArray body;
    };
    // Cutting 20 bytes drops "mp4", two line ends, "data" and the closing delimiter with its line
    // ends (3 + 4 + 4 + 9), so that body stops inside the second part's headers.
    for (const Case &c : {
             Case { "not multipart", "application/json", good },
             Case { "no boundary", "multipart/form-data", good },
             Case { "other boundary", "multipart/form-data; boundary=c", good },
             Case { "cut short", "multipart/form-data; boundary=b", good.left(good.size() - 20) },
             Case { "unnamed part", "multipart/form-data; boundary=b",
                    "--b\r\nContent-Type: text/plain\r\n\r\nx\r\n--b--\r\n" },
             Case { "empty body", "multipart/form-data; boundary=b", "" },
         }) {
        // An expectation lets the loop carry on, so the message has to name the case.
        EXPECT_FALSE(MultipartForm::parse(c.contentType, c.body)) << c.name;
    }
}
