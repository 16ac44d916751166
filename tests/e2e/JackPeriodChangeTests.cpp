// The application binary routing while the JACK server's period changes under it, as
// `jack_bufsize` changes it on jackd and a forced quantum on PipeWire: routing goes on, the button
// stays on "routing" and the meter keeps receiving the source in the user's mapping.

#include "ApplicationOnJackServer.h"
#include "MessagePump.h"
#include "MeterClientReport.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
class JackPeriodChange : public ApplicationOnJackServer
{
};

TEST_F (JackPeriodChange, RoutingGoesOnWithTheUsersMapping)
{
    START_JACK_SERVER_OR_SKIP (server);
    ASSERT_TRUE (startClients());

    launch ("app");
    ASSERT_TRUE (app->waitForWindow (15000)) << app->readOutput();
    ASSERT_TRUE (routeByClicking());

    // Larger and smaller periods than the one before, from jackd's 64 frames or PipeWire's 1024.
    for (const int period : { 128, 256, 64, 1024 })
    {
        SCOPED_TRACE ("the period changed to " + std::to_string (period) + " frames");
        ASSERT_TRUE (changePeriod (period));

        // The open devices restart with the new period; the button must not leave "routing" for it.
        // (A picture that cannot be read, say mid-paint, is no sign either way.)
        juce::String picture;
        const bool routingEnded = pumpMessagesUntil ([&]
        {
            picture = routingButton();
            return picture != "routing" && picture != "unreadable";
        }, 3000);
        EXPECT_FALSE (routingEnded) << "routing ended (the button showed " << picture << "); " << observed();

        const auto since = MeterClientReport::now();
        EXPECT_TRUE (meterShowsUserMapping (since, 10000))
            << "the meter no longer receives the source in the user's mapping (channels 2, 1); " << observed();

        // Each period is tried on routing of its own, whatever the one before did to it.
        if (routingButton() != "routing")
        {
            ASSERT_TRUE (routeByClicking());
        }
    }

    EXPECT_EQ (quit(), 0) << app->readOutput().getLastCharacters (3000);
    expectConfigKeepsTheUsersChoice();
}
} // namespace
