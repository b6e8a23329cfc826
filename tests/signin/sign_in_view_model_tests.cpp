#include "platform/clock.h"
#include "platform/user_defaults.h"
#include "service/api_configuration.h"
#include "service/shared_session.h"
#include "service/sign_in_service.h"
#include "service/token_store.h"
#include "signin/authentication_store.h"
#include "signin/email_verification_model.h"
#include "signin/legal_footer_text.h"
#include "support/fake_service.h"

#include <QCoreApplication>
#include <QCoro/QCoroTask>
#include <QDeadlineTimer>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace std::chrono_literals;

namespace vesko::test {
namespace {

// The session token kept in memory: these tests never reach the step that keeps it.
class MemoryTokenStore : public SessionTokenStoring
{
public:
    QCoro::Task<std::optional<QString>> readToken() override { co_return m_token; }
    QCoro::Task<> saveToken(QString token) override
    {
        m_token = std::move(token);
        co_return;
    }
    QCoro::Task<> deleteToken() override
    {
        m_token.reset();
        co_return;
    }

private:
    std::optional<QString> m_token;
};

bool waitUntil(const std::function<bool()> &done)
{
    QDeadlineTimer deadline(5s);
    while (!done()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 5);
    }
    return true;
}

class EmailVerificationModelTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        SharedSession::cookieJar()->setCookies({});
        m_defaults = std::make_unique<UserDefaults>(m_dir.filePath("defaults.ini"));
        m_store = std::make_unique<AuthenticationStore>(
            std::make_shared<AuthenticationService>(APIConfiguration { m_server.baseUrl() }),
            std::make_shared<MemoryTokenStore>());
        m_store->setClock(&m_clock);
        m_store->setUserDefaults(m_defaults.get());
        m_server.on("POST", "/api/auth/email/send-otp",
                    FakeReply::json(200, QJsonObject { { "success", true } }));
        QCoro::waitFor(m_store->sendEmailCode("ada@example.com"));
        ASSERT_EQ(m_store->phase().kind, AuthenticationStore::Phase::Kind::emailCode);
        m_model.setAuthentication(m_store.get());
    }

    int verifications() const
    {
        int count = 0;
        for (const RecordedRequest &request : m_server.requests())
            count += request.path == "/api/auth/email/verify-otp" ? 1 : 0;
        return count;
    }

    QTemporaryDir m_dir;
    FakeService m_server;
    ManualClock m_clock;
    std::unique_ptr<UserDefaults> m_defaults;
    std::unique_ptr<AuthenticationStore> m_store;
    EmailVerificationModel m_model;
};

TEST_F(EmailVerificationModelTest, KeepsSixDigitsAndVerifiesOnceTheSixthIsThere)
{
    m_server.on("POST", "/api/auth/email/verify-otp", FakeReply::stall());
    struct Case
    {
        const char *name;
        QStringList typed; // one edit after the other
        const char *code;
        int verifications;
    };
    const Case cases[] = {
        { "a letter never shows", { "1", "12", "12a", "12a3" }, "123", 0 },
        { "a pasted code with a dash", { "123-456" }, "123456", 1 },
        { "a pasted code with a space", { "123 456" }, "123456", 1 },
        { "seven digits keep the first six", { "1234567" }, "123456", 1 },
        { "five digits start nothing", { "12345" }, "12345", 0 },
        { "other scripts' digits", { QString::fromUtf8("١٢٣٤٥٦") }, "123456", 1 },
    };
    for (const Case &c : cases) {
        // Each case on a store of its own, waiting for its code.
        SetUp();
        const int before = verifications();
        for (const QString &typed : c.typed)
            m_model.setCode(typed);
        EXPECT_EQ(m_model.code(), c.code) << c.name;
        EXPECT_TRUE(waitUntil([&] { return verifications() - before == c.verifications; }))
            << c.name;
        QCoreApplication::processEvents();
        EXPECT_EQ(verifications() - before, c.verifications) << c.name;
    }
}

TEST_F(EmailVerificationModelTest, AFailedVerificationClearsTheCodeForANewTry)
{
    m_server.on(
        "POST", "/api/auth/email/verify-otp",
        FakeReply::json(
            200, QJsonObject { { "success", false }, { "error", "That code is not right." } }));
    QSignalSpy failed(&m_model, &EmailVerificationModel::verificationFailed);
    m_model.setCode("000000");
    EXPECT_TRUE(m_model.verifying());
    ASSERT_TRUE(waitUntil([&] { return failed.count() == 1; }));
    EXPECT_EQ(m_model.code(), "");
    EXPECT_FALSE(m_model.busy());
    EXPECT_EQ(m_store->message(), "That code is not right.");
}

TEST_F(EmailVerificationModelTest, AFailedResendIsNoFailedVerification)
{
    m_clock.advance(61s);
    m_server.on("POST", "/api/auth/email/send-otp",
                FakeReply::json(500, QJsonObject { { "error", "Try later." } }));
    QSignalSpy failed(&m_model, &EmailVerificationModel::verificationFailed);
    m_model.setCode("123");
    m_model.resend();
    ASSERT_TRUE(waitUntil([&] { return !m_model.busy(); }));
    EXPECT_FALSE(m_store->message().isEmpty());
    EXPECT_EQ(failed.count(), 0);
    EXPECT_EQ(m_model.code(), "123");
}

TEST_F(EmailVerificationModelTest, TheResendLinkCountsDownThenOffersItself)
{
    struct Case
    {
        std::chrono::milliseconds after;
        const char *caption;
        const char *name;
        bool available;
    };
    const Case cases[] = {
        { 0ms, "Resend (60)", "Resend code, available in 60 seconds", false },
        { 18s, "Resend (42)", "Resend code, available in 42 seconds", false },
        { 41s, "Resend (1)", "Resend code, available in 1 seconds", false },
        { 1s, "Resend", "Resend code", true },
    };
    for (const Case &c : cases) {
        m_clock.advance(c.after);
        EXPECT_EQ(m_model.resendCaption(), QString::fromUtf8(c.caption));
        EXPECT_EQ(m_model.resendAccessibleName(), QString::fromUtf8(c.name));
        EXPECT_EQ(m_model.resendAvailable(), c.available) << c.caption;
    }
    m_server.on("POST", "/api/auth/email/send-otp", FakeReply::stall());
    m_model.resend();
    EXPECT_EQ(m_model.resendCaption(), QString::fromUtf8("Sending…"));
    EXPECT_FALSE(m_model.resendAvailable());
}

TEST(LegalFooterHtml, LinksTheFirstOccurrenceOfEachPhrase)
{
    const QColor ink(0x27, 0x27, 0x2B);
    const QUrl privacy("https://vesko.ai/privacy");
    const QUrl terms("https://vesko.ai/terms");
    struct Case
    {
        const char *name;
        const char *sentence;
        QList<LegalLink> links;
        const char *html;
    };
    const Case cases[] = {
        { "both phrases",
          "I agree to the privacy policy and terms of service.",
          { { "privacy policy", privacy }, { "terms of service", terms } },
          "I agree to the <a href=\"https://vesko.ai/privacy\" style=\"color: #27272b; "
          "text-decoration: underline;\">privacy policy</a> and <a href=\"https://vesko.ai/terms\" "
          "style=\"color: #27272b; text-decoration: underline;\">terms of service</a>." },
        { "only the first occurrence",
          "terms, terms",
          { { "terms", terms } },
          "<a href=\"https://vesko.ai/terms\" style=\"color: #27272b; text-decoration: "
          "underline;\">terms</a>, terms" },
        { "a phrase not found is skipped",
          "Nothing here.",
          { { "privacy policy", privacy } },
          "Nothing here." },
        { "an address that does not parse is underlined only",
          "See the terms.",
          { { "terms", QUrl("not a url") } },
          "See the <span style=\"text-decoration: underline;\">terms</span>." },
        { "markup in the text stays text",
          "<b>Fish & chips</b> \"terms\"",
          { { "terms", terms } },
          "&lt;b&gt;Fish &amp; chips&lt;/b&gt; &quot;<a href=\"https://vesko.ai/terms\" "
          "style=\"color: #27272b; text-decoration: underline;\">terms</a>&quot;" },
    };
    for (const Case &c : cases)
        EXPECT_EQ(legalFooterHtml(QString::fromUtf8(c.sentence), c.links, ink),
                  QString::fromUtf8(c.html))
            << c.name;
}

TEST(LegalFooterText, OpensOnlyItsOwnPages)
{
    LegalFooterText footer;
    EXPECT_TRUE(footer.html().contains("href=\"https://vesko.ai/privacy\""));
    EXPECT_TRUE(footer.html().contains("href=\"https://vesko.ai/terms\""));
    EXPECT_TRUE(footer.html().contains(QString::fromUtf8("Vesko’s")));
    EXPECT_FALSE(footer.open("https://example.com/privacy"));
    EXPECT_FALSE(footer.open("file:///etc/passwd"));
}

} // namespace
} // namespace vesko::test
