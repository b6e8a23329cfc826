#include "ask/ask_vesko_drawer_model.h"
#include "ask/ask_vesko_tab_model.h"
#include "ask_fixture.h"
#include "dictation/audio_recorder.h"
#include "dictation/dictation_audio_pipe.h"
#include "dictation/dictation_controller.h"
#include "platform/pulse_audio.h"
#include "pulse_server.h"
#include "support/test_environment.h"

using namespace vesko;
using namespace vesko::test;
using vesko::testing::PulseServer;

namespace {

// Dictation into the Ask composers with the test environment's real audio server and its sine
// microphone: the clip is recorded, and the fake service transcribes it a moment later.
class AskDictationTest : public AskTest
{
protected:
    void SetUp() override
    {
        AskTest::SetUp();
        VESKO_REQUIRE_COMPONENT(server.isAvailable() && PulseAudio::shared().isAvailable(),
                                "The test audio server");
        storeWithNotes({ meetingJson("n-1", "2026-03-04T10:00:00Z", "Design review") });
        service.on("POST", "/api/dictate", [](const RecordedRequest &) {
            FakeReply reply = FakeReply::json(200, QJsonObject { { "text", "and the budget" } });
            reply.chunks.first().delay = 400ms;
            return reply;
        });
        service.on("POST", "/api/notes/n-1/chat", answerReply({ textEvent("Noted.") }));
        service.on("POST", "/api/notes/all/chat", answerReply({ textEvent("Noted.") }));
    }

    // Records from the microphone (no live stream is offered) until the send.
    static void recordOnly(DictationController *dictation)
    {
        dictation->setPipeFactory([] { return std::shared_ptr<DictationAudioPipe>(); });
    }

    // Runs until the dictation's recording holds what the user says before the send. The
    // microphone decides when that is: a new stream on a loaded audio server may take a while to
    // deliver. The recorder's own meter step counts it, so that the clock stays where it is.
    static bool spoken(DictationController *dictation)
    {
        return waitUntil([dictation] {
            AudioRecorder *recorder = dictation->recorder();
            if (!recorder)
                return false;
            recorder->tick();
            return recorder->elapsed() >= 0.4;
        });
    }

    QString sentQuestion() const
    {
        const QJsonArray messages = chatRequests().last().json().value("messages").toArray();
        return messages.last().toObject().value("text").toString();
    }

    PulseServer server;
};

// Sending while dictation records: the send waits for the clip's words, which go with this
// question; the composer is empty afterwards and stays so, and the next question is the user's
// own alone.
TEST_F(AskDictationTest, TheDrawerSendsTheWordsSpokenForThisQuestion)
{
    AskVeskoDrawerModel *model = AskVeskoDrawerModel::model(store.get());
    recordOnly(model->chat()->dictation());
    model->chat()->setQuery("Tell me");
    model->toggleDictation(store.get());
    ASSERT_TRUE(spoken(model->chat()->dictation())) << "the recording never heard the user";

    model->send(store.get());
    EXPECT_TRUE(model->chat()->isSending());
    EXPECT_TRUE(chatRequests().isEmpty());
    ASSERT_TRUE(waitUntil([&] { return !chatRequests().isEmpty(); })) << "nothing was sent";
    EXPECT_EQ(sentQuestion(), "Tell me and the budget");
    ASSERT_TRUE(waitUntil([&] { return !model->chat()->isAnswering(); }));
    waitUntil([] { return false; }, 600ms);
    EXPECT_EQ(model->chat()->query(), "");
    EXPECT_FALSE(model->chat()->dictation()->isTranscribing());
}

TEST_F(AskDictationTest, TheTabSendsTheWordsSpokenForThisQuestion)
{
    AskVeskoTabModel model(defaults.get(), &clock);
    recordOnly(model.chat()->dictation());
    model.chat()->setQuery("Tell me");
    model.chat()->dictation()->toggle(model.chat(), "query", store.get());
    ASSERT_TRUE(spoken(model.chat()->dictation())) << "the recording never heard the user";

    model.send(store.get());
    ASSERT_TRUE(waitUntil([&] { return !chatRequests().isEmpty(); })) << "nothing was sent";
    EXPECT_EQ(sentQuestion(), "Tell me and the budget");
    ASSERT_TRUE(waitUntil([&] { return !model.isStreaming(); }));
    waitUntil([] { return false; }, 600ms);
    EXPECT_EQ(model.chat()->query(), "");

    // A new chat while the send still waits: nothing is sent.
    model.chat()->setQuery("Another");
    model.chat()->dictation()->toggle(model.chat(), "query", store.get());
    ASSERT_TRUE(spoken(model.chat()->dictation())) << "the recording never heard the user";
    const qsizetype before = chatRequests().size();
    model.send(store.get());
    model.newChat();
    ASSERT_TRUE(waitUntil([&] { return !model.chat()->dictation()->isTranscribing(); }))
        << "the clip's transcription never ended";
    waitUntil([] { return false; }, 300ms);
    EXPECT_EQ(chatRequests().size(), before);
    EXPECT_TRUE(model.messages().isEmpty());
}

} // namespace
