#include "service_test_support.h"

#include "service/token_store.h"
#include "support/test_environment.h"

#include <qt6keychain/keychain.h>

#include <QCoro/QCoroSignal>

using namespace vesko;
using namespace vesko::test;

namespace {

// A store of its own per test run, so that a developer's real session is never touched.
KeychainTokenStore makeStore()
{
    return KeychainTokenStore(QStringLiteral("ai.tarnwick.app.tests"),
                              QStringLiteral("vesko-session-test"));
}

} // namespace

class TokenStoreTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        VESKO_REQUIRE_COMPONENT(KeychainTokenStore::secretServiceAvailable(),
                                "The Secret Service on the session bus");
        await(store.deleteToken());
    }
    void TearDown() override
    {
        if (KeychainTokenStore::secretServiceAvailable())
            await(store.deleteToken());
    }

    KeychainTokenStore store = makeStore();
};

TEST_F(TokenStoreTest, ReadSaveAndDelete)
{
    EXPECT_EQ(await(store.readToken()), std::nullopt);
    await(store.saveToken("first"));
    await(store.saveToken("sëcond"));
    EXPECT_EQ(await(store.readToken()), "sëcond");
    // Another store over the same item sees it: the secret lives in the keychain, not in us.
    EXPECT_EQ(await(makeStore().readToken()), "sëcond");
    await(store.deleteToken());
    EXPECT_NO_THROW(await(store.deleteToken()));
    EXPECT_EQ(await(store.readToken()), std::nullopt);
}

TEST_F(TokenStoreTest, OverlappingCallsRunInOrder)
{
    auto save = store.saveToken("a");
    auto read = store.readToken();
    auto remove = store.deleteToken();
    auto readAgain = store.readToken();
    await(std::move(save));
    EXPECT_EQ(await(std::move(read)), "a");
    await(std::move(remove));
    EXPECT_EQ(await(std::move(readAgain)), std::nullopt);
}

TEST_F(TokenStoreTest, OperationsUnderWayOutliveTheStore)
{
    // The save waits for the Secret Service and the read waits for the save when the store goes.
    auto dropped = std::make_unique<KeychainTokenStore>(makeStore());
    auto save = dropped->saveToken("kept");
    auto read = dropped->readToken();
    dropped.reset();
    await(std::move(save));
    EXPECT_EQ(await(std::move(read)), "kept");
    EXPECT_EQ(await(store.readToken()), "kept");
}

TEST_F(TokenStoreTest, BytesThatAreNoTextAreInvalidData)
{
    QKeychain::WritePasswordJob job(store.service());
    job.setAutoDelete(false);
    job.setInsecureFallback(false);
    job.setKey(store.account());
    job.setBinaryData(QByteArray("\xff\xfe\xfd", 3));
    job.start();
    await(qCoro(&job, &QKeychain::Job::finished));
    ASSERT_EQ(job.error(), QKeychain::NoError);
    try {
        await(store.readToken());
        ADD_FAILURE() << "expected invalidData";
    } catch (const KeychainError &error) {
        EXPECT_EQ(error.kind(), KeychainError::Kind::invalidData);
        EXPECT_EQ(error.errorDescription(), "The saved Vesko session could not be read.");
    }
}

TEST(KeychainErrorText, FallsBackToTheStatus)
{
    EXPECT_EQ(KeychainError::operation(-25300).errorDescription(), "Keyring error -25300");
    EXPECT_EQ(KeychainError::operation(5, "Access denied").errorDescription(), "Access denied");
}
