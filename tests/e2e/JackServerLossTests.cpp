// The application binary on a JACK server that goes away under it and comes back, and a start
// without the server between two with it: the process must live on, quit normally and keep the
// user's input device and mapping in config.xml, and once the server is back, reopen the input by
// itself and route with the user's mapping at one click of the routing button, never without it.

#include "ApplicationOnJackServer.h"
#include "MeterClientReport.h"

#include <gtest/gtest.h>

namespace
{
class JackServerLoss : public ApplicationOnJackServer
{
};

class JackServerLossAndReturn : public ApplicationOnJackServer,
                                public ::testing::WithParamInterface<ServerEnd>
{
};

TEST_P (JackServerLossAndReturn, ApplicationLivesOnAndQuitsKeepingTheUsersChoice)
{
    START_JACK_SERVER_OR_SKIP (server);
    ASSERT_TRUE (startClients());

    launch ("app");
    ASSERT_TRUE (app->waitForWindow (15000)) << app->readOutput();
    ASSERT_TRUE (routeByClicking());

    // The server goes away with the input and the meter open on it, and comes back; the
    // application keeps running beside it.
    ASSERT_TRUE (endAndRestartTheServer (GetParam()));
    juce::Thread::sleep (3000);
    ASSERT_TRUE (app->isRunning()) << app->readOutput().getLastCharacters (3000);

    EXPECT_EQ (quit(), 0) << app->readOutput().getLastCharacters (3000);
    expectConfigKeepsTheUsersChoice();
}

TEST_P (JackServerLossAndReturn, ServerReturnReopensTheInputAndOneClickRoutesWithTheUsersMapping)
{
    START_JACK_SERVER_OR_SKIP (server);
    ASSERT_TRUE (startClients());

    launch ("app");
    ASSERT_TRUE (app->waitForWindow (15000)) << app->readOutput();
    ASSERT_TRUE (routeByClicking());
    ASSERT_TRUE (endAndRestartTheServer (GetParam()));

    // Nothing but the server's return: the saved input opens again and the meter is found, so
    // the button offers routing. The meter searches every 2 s; the rest is slack for a busy
    // machine.
    ASSERT_TRUE (waitForButton ("ready", 30000)) << "the routing button never offered routing; " << observed();
    EXPECT_EQ (clientsFeedingTheInput(), juce::StringArray (sourceName)) << "the button offers routing without the input; " << observed();
    EXPECT_FALSE (meterPlayedAnything()) << "routing resumed without a click; " << observed();

    // One click, as a user who sees the button offer routing gives it.
    const auto clicked = MeterClientReport::now();
    ASSERT_TRUE (clickRoutingButton()) << observed();
    EXPECT_TRUE (meterShowsUserMapping (clicked, 15000))
        << "one click did not route the source in the user's mapping (channels 2, 1); " << observed();

    EXPECT_EQ (quit(), 0) << app->readOutput().getLastCharacters (3000);
    expectConfigKeepsTheUsersChoice();
}

INSTANTIATE_TEST_SUITE_P (Ends, JackServerLossAndReturn, ::testing::ValuesIn (serverEndsOfThisRun()),
                          [] (const ::testing::TestParamInfo<ServerEnd>& param) { return nameOf (param.param); });

TEST_F (JackServerLoss, StartWithoutTheServerKeepsTheUsersMapping)
{
    // A start without any input device between two with it.
    launch ("without-server");
    ASSERT_TRUE (app->waitForWindow (15000)) << app->readOutput();
    EXPECT_EQ (quit(), 0) << app->readOutput();
    expectConfigKeepsTheUsersChoice();

    START_JACK_SERVER_OR_SKIP (server);
    ASSERT_TRUE (startClients());
    launch ("with-server");
    ASSERT_TRUE (app->waitForWindow (15000)) << app->readOutput();
    EXPECT_TRUE (routeByClicking());
    EXPECT_EQ (quit(), 0) << app->readOutput();
    expectConfigKeepsTheUsersChoice();
}
} // namespace
