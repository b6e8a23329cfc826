/*
 * Checks against a real PulseAudio server that a default sink and source exist and that audio can
 * be recorded. queryServer() connects over its own main loop, waits for the context to be ready,
 * then requests the server info and the sink list in turn, with callbacks filling one ServerState.
 * If the connection fails, the requests are skipped. The recording test does not use that helper
 * and reads through the blocking simple API.
 */
#include <gtest/gtest.h>

#include <pulse/error.h>
#include <pulse/pulseaudio.h>
#include <pulse/simple.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

// A blocking introspection call over a private main loop: enough to see what the server offers.
struct ServerState
{
    std::string defaultSink;
    std::string defaultSource;
    std::vector<std::string> sinks;
    bool failed = false;
};

ServerState queryServer()
{
    ServerState state;
    pa_mainloop *loop = pa_mainloop_new();
    pa_context *context = pa_context_new(pa_mainloop_get_api(loop), "vesko-tests");
    pa_context_connect(context, nullptr, PA_CONTEXT_NOFLAGS, nullptr);

    // Callbacks run only inside pa_mainloop_iterate(), which blocks here until something happens.
    // The loop ends when done() holds or when state.failed is set, either here or by the predicate
    // itself.
    auto iterateUntil = [&](auto done) {
        while (!done() && !state.failed) {
            if (pa_mainloop_iterate(loop, 1, nullptr) < 0)
                state.failed = true;
        }
    };

    iterateUntil([&] {
        const pa_context_state_t s = pa_context_get_state(context);
        // The connecting stages count as good too, so the wait goes on through them and stops on a
        // failed or terminated context.
        if (!PA_CONTEXT_IS_GOOD(s))
            state.failed = true;
        return s == PA_CONTEXT_READY;
    });

    if (!state.failed) {
        pa_operation *info = pa_context_get_server_info(
            context,
            [](pa_context *, const pa_server_info *i, void *user) {
                auto *st = static_cast<ServerState *>(user);
                // A server without a default may report null, which std::string cannot be built
                // from; it becomes an empty name that the test rejects.
                st->defaultSink = i->default_sink_name ? i->default_sink_name : "";
                st->defaultSource = i->default_source_name ? i->default_source_name : "";
            },
            &state);
        iterateUntil([&] { return pa_operation_get_state(info) != PA_OPERATION_RUNNING; });
        pa_operation_unref(info);

        pa_operation *list = pa_context_get_sink_info_list(
            context,
            [](pa_context *, const pa_sink_info *i, int eol, void *user) {
                // The callback comes once per sink with eol 0 and a last time with a non-zero eol
                // and no sink, so `i` may be read only in the first case.
                if (eol == 0)
                    static_cast<ServerState *>(user)->sinks.emplace_back(i->name);
            },
            &state);
        iterateUntil([&] { return pa_operation_get_state(list) != PA_OPERATION_RUNNING; });
        pa_operation_unref(list);
    }

    pa_context_disconnect(context);
    pa_context_unref(context);
    pa_mainloop_free(loop);
    return state;
}

} // namespace

TEST(RealPulseAudio, OffersADefaultSinkAndSource)
{
    const ServerState state = queryServer();

    ASSERT_FALSE(state.failed) << "no PulseAudio server: run the test through scripts/test-env";
    EXPECT_FALSE(state.defaultSink.empty());
    EXPECT_FALSE(state.defaultSource.empty());
    EXPECT_NE(std::find(state.sinks.begin(), state.sinks.end(), state.defaultSink),
              state.sinks.end());
}

TEST(RealPulseAudio, RecordsFromTheDefaultSource)
{
    const pa_sample_spec spec { PA_SAMPLE_FLOAT32LE, 48000, 1 };
    int error = 0;
    pa_simple *stream = pa_simple_new(nullptr, "vesko-tests", PA_STREAM_RECORD, nullptr,
                                      "microphone", &spec, nullptr, nullptr, &error);
    ASSERT_NE(stream, nullptr) << pa_strerror(error);

    // A tenth of a second arrives in real time from the server.
    std::vector<float> samples(spec.rate / 10);
    // The length is in bytes: 48000 / 10 = 4800 samples of 4 bytes make 19200. The call returns
    // once the whole buffer is filled or on an error.
    const int read = pa_simple_read(stream, samples.data(), samples.size() * sizeof(float), &error);
    // Freed before the assertions, because a failing ASSERT returns from the test at once.
    pa_simple_free(stream);

    ASSERT_EQ(read, 0) << pa_strerror(error);
    float peak = 0;
    for (float sample : samples) {
        // std::max(peak, NaN) keeps peak, so a NaN sample would otherwise go unnoticed.
        ASSERT_TRUE(std::isfinite(sample));
        peak = std::max(peak, std::abs(sample));
    }
    // The test environment's microphone is a tone generator, so a real signal must arrive.
    if (std::getenv("VESKO_TEST_PULSE_SOURCE")) {
        EXPECT_GT(peak, 0.1f);
    }
}
