/*
 * Takes one password through the real Secret Service: write, read back, delete, then read again to
 * find it missing. Each step is a QKeychain job that run() drives on a local event loop, and each
 * relies on the state the step before it left.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>

#include <qt6keychain/keychain.h>

namespace {

const QString service = QStringLiteral("ai.tarnwick.app.test");
const QString key = QStringLiteral("real-components");

// Runs a job to its end; a Secret Service that never answers fails the test instead of hanging.
void run(QKeychain::Job &job)
{
    // The jobs live on the caller's stack and are asked for their results after finishing, so they
    // must not delete themselves.
    job.setAutoDelete(false);
    QEventLoop loop;
    QObject::connect(&job, &QKeychain::Job::finished, &loop, &QEventLoop::quit);
    QTimer::singleShot(20000, &loop, &QEventLoop::quit);
    job.start();
    loop.exec();
}

} // namespace

TEST(RealSecretService, WritesReadsAndDeletesAPassword)
{
    QKeychain::WritePasswordJob write(service);
    // Without the fallback, a missing secure store shows up as an error instead of a plain-text
    // copy letting the test pass.
    write.setInsecureFallback(false);
    write.setKey(key);
    write.setTextData(QStringLiteral("s3cret-value"));
    run(write);
    ASSERT_EQ(write.error(), QKeychain::NoError) << write.errorString().toStdString();

    QKeychain::ReadPasswordJob read(service);
    read.setInsecureFallback(false);
    read.setKey(key);
    run(read);
    ASSERT_EQ(read.error(), QKeychain::NoError) << read.errorString().toStdString();
    EXPECT_EQ(read.textData(), QStringLiteral("s3cret-value"));

    QKeychain::DeletePasswordJob remove(service);
    remove.setInsecureFallback(false);
    remove.setKey(key);
    run(remove);
    ASSERT_EQ(remove.error(), QKeychain::NoError) << remove.errorString().toStdString();

    QKeychain::ReadPasswordJob gone(service);
    gone.setInsecureFallback(false);
    gone.setKey(key);
    run(gone);
    EXPECT_EQ(gone.error(), QKeychain::EntryNotFound);
}
