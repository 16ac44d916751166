// The application binary on a JACK graph whose parts go away under it and come back: the server
// (ended by SIGTERM or SIGKILL on jackd, restarted on PipeWire), the source, the meter, in any
// order, and a start without the server between two with it. The process must live on, quit
// normally and keep the user's input device and mapping in config.xml; while the source is away
// the input is closed and nothing opens in its place; once the source is back, the input reopens
// by itself, routing does not resume, and one click of the routing button routes the source with
// the user's mapping.

#include "ApplicationOnJackServer.h"
#include "MessagePump.h"
#include "MeterClientReport.h"

#include <gtest/gtest.h>

#include <ostream>
#include <vector>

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

INSTANTIATE_TEST_SUITE_P (Ends, JackServerLossAndReturn, ::testing::ValuesIn (serverEndsOfThisRun()),
                          [] (const ::testing::TestParamInfo<ServerEnd>& param) { return nameOf (param.param); });

/** Who leaves the application's JACK graph. */
enum class Party
{
    source,
    meter,
    server
};

/** One way the input's source leaves the graph under the routing application, and comes back: who
    leaves, in order (the server takes the clients still there with it), then who returns, in
    order. Whatever the order, the application must reopen the input by itself, not resume
    routing, and route the source with the user's mapping at one click. */
struct Departure
{
    const char* name;
    std::vector<Party> leaving, returning;
    /** How jackd ends when the server leaves; PipeWire's servers restart instead. */
    ServerEnd jackdEnd = ServerEnd::sigterm;
    /** The saved set-up's output device: none, or the one a jackd desktop saves, which PipeWire
        does not have. */
    const char* savedOutput = "";
};

void PrintTo (const Departure& departure, std::ostream* stream) { *stream << departure.name; }

std::vector<Departure> departuresOfThisRun()
{
    using P = Party;
    const std::vector<Departure> all {
        { "ServerEnds", { P::server }, { P::server, P::meter, P::source } },
        { "ServerKilled", { P::server }, { P::server, P::meter, P::source }, ServerEnd::sigkill },
        { "SourceQuits", { P::source }, { P::source } },
        { "MeterAndSourceQuit", { P::meter, P::source }, { P::source, P::meter } },
        { "SourceQuitsThenServerEnds", { P::source, P::server }, { P::server, P::meter, P::source } },
        { "ClientsQuitThenServerEnds", { P::source, P::meter, P::server }, { P::server, P::source, P::meter } },
        { "ServerEndsWithSystemOutputSaved", { P::server }, { P::server, P::meter, P::source }, ServerEnd::sigterm, "system" },
        { "SourceQuitsWithSystemOutputSaved", { P::source }, { P::source }, ServerEnd::sigterm, "system" },
    };

    // PipeWire's servers end one way only.
    std::vector<Departure> ofThisRun;
    for (auto& departure : all)
        if (! JackServer::usesRunningServer() || departure.jackdEnd == ServerEnd::sigterm)
            ofThisRun.push_back (departure);

    return ofThisRun;
}

class JackGraphDeparture : public ApplicationOnJackServer,
                           public ::testing::WithParamInterface<Departure>
{
protected:
    void leave (Party party)
    {
        switch (party)
        {
            case Party::server:
                ASSERT_TRUE (endTheServer (JackServer::usesRunningServer() ? ServerEnd::pipewireRestart : GetParam().jackdEnd));
                serverRuns = false;
                break;

            case Party::meter:
                stopMeter();
                break;

            case Party::source:
                stopSource();
                if (! serverRuns)
                    break;

                // The input closes with its source, and no other client is opened in its place
                // (the device manager would fall back to one). With the meter there, the button
                // shows that there is no input to route; without it, that there is no meter.
                if (meter != nullptr)
                {
                    EXPECT_TRUE (waitForButton ("unsupported", 15000)) << "the button does not show the input closed; " << observed();
                }
                pumpMessagesFor (2000);
                EXPECT_TRUE (clientsFeedingTheInput().isEmpty()) << "another input opened in the source's place; " << observed();
                EXPECT_FALSE (clientsTheApplicationFeeds().contains (meterName)) << "the meter is fed without routing; " << observed();
                EXPECT_EQ (routingButton(), juce::String (meter != nullptr ? "unsupported" : "disconnected")) << observed();
                break;
        }
    }

    void comeBack (Party party)
    {
        switch (party)
        {
            case Party::server: ASSERT_TRUE (restartTheServer()); serverRuns = true; break;
            case Party::meter: ASSERT_TRUE (startMeter()); break;
            case Party::source: ASSERT_TRUE (startSource()); break;
        }
    }

    bool serverRuns = true;
};

TEST_P (JackGraphDeparture, InputReopensByItselfAndOneClickRoutesWithTheUsersMapping)
{
    ASSERT_TRUE (saveSetup (GetParam().savedOutput));
    START_JACK_SERVER_OR_SKIP (server);
    ASSERT_TRUE (startClients());

    launch ("app");
    ASSERT_TRUE (app->waitForWindow (15000)) << app->readOutput();
    ASSERT_TRUE (routeByClicking());

    for (auto party : GetParam().leaving)
    {
        ASSERT_NO_FATAL_FAILURE (leave (party));
    }

    const auto returned = MeterClientReport::now();
    for (auto party : GetParam().returning)
    {
        ASSERT_NO_FATAL_FAILURE (comeBack (party));
    }

    // Nothing but the clients' return: the saved input opens again and the meter is found, so the
    // button offers routing. The meter searches every 2 s; the rest is slack for a busy machine.
    ASSERT_TRUE (waitForButton ("ready", 30000)) << "the routing button never offered routing; " << observed();
    EXPECT_EQ (clientsFeedingTheInput().joinIntoString (", "), sourceName) << "the button offers routing without the source's input; " << observed();
    EXPECT_FALSE (meterPlayedAnything (returned)) << "routing resumed without a click; " << observed();
    // Only routing feeds the meter: the input device never takes it as its output (the meter's
    // search connects to it for a moment, and PipeWire reports the end of that a moment late).
    EXPECT_TRUE (pumpMessagesUntil ([this] { return ! clientsTheApplicationFeeds().contains (meterName); }, 3000))
        << "the meter is fed without routing; " << observed();

    // One click, as a user who sees the button offer routing gives it.
    const auto clicked = MeterClientReport::now();
    ASSERT_TRUE (clickRoutingButton()) << observed();
    EXPECT_TRUE (meterShowsUserMapping (clicked, 15000))
        << "one click did not route the source in the user's mapping (channels 2, 1); " << observed();

    EXPECT_EQ (quit(), 0) << app->readOutput().getLastCharacters (3000);
    expectConfigKeepsTheUsersChoice();
}

INSTANTIATE_TEST_SUITE_P (Orders, JackGraphDeparture, ::testing::ValuesIn (departuresOfThisRun()),
                          [] (const ::testing::TestParamInfo<Departure>& param) { return param.param.name; });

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
