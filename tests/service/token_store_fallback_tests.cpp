#include "service_test_support.h"

#include "service/token_store.h"

#include <QDir>
#include <QDirIterator>
#include <QStandardPaths>

using namespace vesko;
using namespace vesko::test;

// Run without a session bus: the session lives in memory for this run and nowhere else.
TEST(TokenStoreWithoutSecretService, KeepsTheSessionForThisRunOnly)
{
    ASSERT_FALSE(KeychainTokenStore::secretServiceAvailable())
        << "this test needs a machine without a Secret Service";
    KeychainTokenStore store(KeychainTokenStore::kDefaultService,
                             KeychainTokenStore::kDefaultAccount);
    EXPECT_EQ(await(store.readToken()), std::nullopt);
    await(store.saveToken("secret-token"));
    EXPECT_EQ(await(store.readToken()), "secret-token");
    KeychainTokenStore again(KeychainTokenStore::kDefaultService,
                             KeychainTokenStore::kDefaultAccount);
    EXPECT_EQ(await(again.readToken()), "secret-token");

    // Nothing under the user's folders holds the token.
    for (const auto location :
         { QStandardPaths::AppDataLocation, QStandardPaths::AppConfigLocation,
           QStandardPaths::GenericConfigLocation, QStandardPaths::CacheLocation }) {
        const QString root = QStandardPaths::writableLocation(location);
        QDirIterator files(root, QDir::Files, QDirIterator::Subdirectories);
        while (files.hasNext()) {
            QFile file(files.next());
            if (file.size() < (1 << 20) && file.open(QIODevice::ReadOnly)) {
                EXPECT_FALSE(file.readAll().contains("secret-token"))
                    << file.fileName().toStdString();
            }
        }
    }
    await(store.deleteToken());
    EXPECT_EQ(await(again.readToken()), std::nullopt);
}
