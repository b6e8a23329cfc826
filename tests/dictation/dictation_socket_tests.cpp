#include "dictation/dictation_socket.h"
#include "dictation_fixture.h"
#include "support/fake_speech_provider.h"

#include <QTcpServer>

#include <thread>

using namespace vesko;
using namespace vesko::test;

namespace {

// Runs `task` to its end on the event loop; the error it threw, if any.
std::optional<QString> failureOf(QCoro::Task<> &&task)
{
    std::optional<QString> failure;
    bool done = false;
    const auto runner
        = [](QCoro::Task<> task, std::optional<QString> &failure, bool &done) -> QCoro::Task<> {
        try {
            co_await task;
        } catch (const DictationSocketError &error) {
            failure = error.description();
        }
        done = true;
    };
    runner(std::move(task), failure, done);
    EXPECT_TRUE(spinUntil([&] { return done; }));
    return failure;
}

QCoro::Task<> collect(std::shared_ptr<DictationSocket::Inbox> inbox,
                      std::vector<DictationSocket::Event> &events, bool &ended)
{
    while (true) {
        auto next = inbox->next();
        DictationSocket::Event event = co_await next;
        events.push_back(event);
        if (event.failure)
            break;
    }
    ended = true;
}

} // namespace

TEST(DictationSocket, FramesKeepTheirOrderAcrossThreadsAndTheCloseCodeIsNormal)
{
    FakeSpeechProvider provider;
    provider.script().framesPerWord = 0;
    auto socket = std::make_unique<DictationSocket>();
    std::vector<DictationSocket::Event> events;
    bool ended = false;
    collect(socket->inbox(), events, ended);
    socket->open(provider.url(FakeSpeechProvider::Protocol::soniox));
    EXPECT_EQ(failureOf(socket->sendText(R"({"api_key":"k"})")), std::nullopt);
    ASSERT_TRUE(provider.waitForConnections(1));
    ASSERT_TRUE(spinUntil([&] { return !provider.last().frames.isEmpty(); }));
    EXPECT_EQ(provider.last().textFrames(), QStringList { R"({"api_key":"k"})" });

    // The audio thread sends; each frame carries its number.
    const auto send = socket->binarySender();
    std::thread audio([send] {
        for (int i = 0; i < 200; ++i)
            send(QByteArray::number(i).leftJustified(3200, ' '));
    });
    audio.join();
    ASSERT_TRUE(provider.waitForBinaryFrames(200));
    const QList<QByteArray> frames = provider.last().binaryFrames();
    for (int i = 0; i < 200; ++i)
        EXPECT_EQ(frames[i].trimmed().toInt(), i);

    provider.send(0, R"({"tokens":[]})");
    ASSERT_TRUE(spinUntil([&] { return !events.empty(); }));
    ASSERT_TRUE(events[0].message);
    EXPECT_TRUE(events[0].message->isText);
    EXPECT_EQ(events[0].message->data, R"({"tokens":[]})");

    socket->cancel(1000);
    ASSERT_TRUE(spinUntil([&] { return ended; }));
    ASSERT_TRUE(events.back().failure);
    ASSERT_TRUE(provider.waitForDisconnect());
    EXPECT_EQ(provider.last().closeCode, 1000);
    // Nothing more leaves after the cancel.
    send("late");
    socket.reset();
    EXPECT_TRUE(spinUntil([] { return DictationSocket::liveConnections() == 0; }));
    EXPECT_EQ(provider.last().binaryFrames().size(), 200);
}

TEST(DictationSocket, FramesGivenBeforeTheConnectionWaitForIt)
{
    FakeSpeechProvider provider;
    provider.script().framesPerWord = 0;
    provider.setStalled(true);
    DictationSocket socket;
    socket.open(provider.url(FakeSpeechProvider::Protocol::assemblyai));
    const auto send = socket.binarySender();
    for (int i = 0; i < 5; ++i)
        send(QByteArray(3200, char('a' + i)));
    spinFor(100ms);
    provider.setStalled(false);
    ASSERT_TRUE(provider.waitForBinaryFrames(5));
    const QList<QByteArray> frames = provider.last().binaryFrames();
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(frames[i], QByteArray(3200, char('a' + i)));
}

TEST(DictationSocket, FailuresReachTheSenderAndTheInbox)
{
    // Nobody listens on that port any more.
    QTcpServer placeholder;
    ASSERT_TRUE(placeholder.listen(QHostAddress::LocalHost));
    const quint16 port = placeholder.serverPort();
    placeholder.close();
    DictationSocket refused;
    std::vector<DictationSocket::Event> events;
    bool ended = false;
    collect(refused.inbox(), events, ended);
    refused.open(QUrl(QStringLiteral("ws://127.0.0.1:%1/soniox").arg(port)));
    EXPECT_NE(failureOf(refused.sendText("{}")), std::nullopt);
    ASSERT_TRUE(spinUntil([&] { return ended; }));

    // A provider that closes with a code of its own: the inbox reports it.
    FakeSpeechProvider provider;
    provider.script().closeAfterFrames = 1;
    provider.script().closeCode = 4001;
    DictationSocket closing;
    std::vector<DictationSocket::Event> closingEvents;
    bool closed = false;
    collect(closing.inbox(), closingEvents, closed);
    closing.open(provider.url(FakeSpeechProvider::Protocol::assemblyai));
    closing.binarySender()(QByteArray(3200, '\0'));
    ASSERT_TRUE(spinUntil([&] { return closed; }));
    EXPECT_EQ(closingEvents.back().failure->closeCode, 4001);
    EXPECT_EQ(closing.closeCode(), 4001);
}
