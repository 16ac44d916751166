// The input and the meter on a JACK server of the test's own, through the application's audio
// engine: routing goes on through a change of the server's period.

#include "JackMeterRig.h"
#include "MessagePump.h"

#include <gtest/gtest.h>

namespace
{
// The period changes as `jack_bufsize` or PipeWire's quantum changes it, to longer cycles and to
// shorter ones; no device stops, so routing goes on and each cycle's audio reaches the meter.
TEST (MeterPathOnJack, RoutingGoesOnThroughPeriodChanges)
{
    FakeJackServer server;
    JackMeterRig jack (server);
    ASSERT_TRUE (jack.startRouting());

    auto& handler = jack.rig.handler();
    const auto broadcastsBefore = jack.rig.broadcasts->states.size();
    const auto source = JackMeterRig::sourceName.toStdString() + ":out_";
    const auto meter = MeterTestRig::meterName.toStdString() + ":in_";

    for (const int period : { 128, 256, 64, 32, 1024 })
    {
        SCOPED_TRACE ("period " + std::to_string (period));
        server.setBufferSize ((jack_nframes_t) period);
        jack.settle();

        for (int cycle = 0; cycle < 3; ++cycle)
            server.runCycle (period);

        EXPECT_EQ (handler.deviceState.load(), DeviceState::Routing);
        EXPECT_EQ (server.lastBlockAt (meter + "1"), server.lastBlockAt (source + "1"));
        EXPECT_EQ (server.lastBlockAt (meter + "2"), server.lastBlockAt (source + "2"));
        EXPECT_EQ (server.lastBlockAt (meter + "3"), std::vector<float> ((size_t) period, 0.0f));
    }

    // Time for the handler thread's watch of the meter to act, had it anything to act on.
    pumpMessagesFor (300);
    EXPECT_EQ (handler.deviceState.load(), DeviceState::Routing);
    EXPECT_FALSE (jack.rig.broadcasts->sawState (DeviceState::Searching, broadcastsBefore));
    EXPECT_FALSE (jack.rig.broadcasts->sawState (DeviceState::DeviceReady, broadcastsBefore));

    for (auto& violation : server.violations)
        ADD_FAILURE() << violation;
}
} // namespace
