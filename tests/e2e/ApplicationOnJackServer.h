#pragma once

#include "ChildApplication.h"
#include "JackServer.h"
#include "MeterClientReport.h"
#include "XvfbServer.h"

#include <gtest/gtest.h>

#include <iosfwd>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

/** How the server goes away and comes back: jackd ended by a signal and started again under its
    name (which also gives a killed server's registry entry back), or, on PipeWire, pipewire and
    wireplumber restarted in their session. */
enum class ServerEnd
{
    sigterm,
    sigkill,
    pipewireRestart
};

const char* nameOf (ServerEnd end);
/** For GoogleTest's and CTest's names of the cases. */
void PrintTo (ServerEnd end, std::ostream* stream);
/** The ends that apply to the server the tests run on (KESTRO_JACK_SERVER, see JackServer). */
std::vector<ServerEnd> serverEndsOfThisRun();

/** The application binary on a JACK server of the test's, as a user runs it: a JACK server of one
    fixed name (a killed server's registry entry is reclaimed only by a server of its name), the
    meter stand-in ("KM7-Solvin Output", six ports) and the source client ("Test Source", two
    ports) on it, and the application in a temporary home whose config.xml chooses the source as
    input with the user's mapping, the source's two channels swapped. Run as CTest runs it
    (in-private-namespace.sh --network --displays), the application gets an X server of the test's
    own, where no other test's window stands over its button; run otherwise, the display of
    DISPLAY. Everything here runs on the test's thread. */
class ApplicationOnJackServer : public ::testing::Test
{
protected:
    static const juce::String meterName, sourceName;
    /** The mapping the user chose in an earlier run: the source's two channels swapped. */
    static const juce::String userMapping;

    void SetUp() override;
    void TearDown() override;

    /** Rewrites config.xml with the user's choice and `outputDeviceName` as the saved output
        device (none by default), for the next launch. */
    ::testing::AssertionResult saveSetup (const juce::String& outputDeviceName);
    juce::File configFile() const { return home.getChildFile (".config/Kestro/Vantrel/config.xml"); }

    /** Starts the meter stand-in and then the source; the server runs. */
    ::testing::AssertionResult startClients();
    ::testing::AssertionResult startMeter();
    ::testing::AssertionResult startSource();
    /** SIGTERM to the clients (or nothing, to those gone with their server). */
    void stopClients();
    void stopSource();
    void stopMeter();

    void launch (const juce::String& logName);

    /** Whether the meter client measures, in a window wholly after `since`, the source's channels in
        the user's (swapped) order on its first two ports. */
    bool meterShowsUserMapping (juce::int64 since, int timeoutMs);
    /** Whether any window the meter measured that began after `since` holds anything but silence. */
    bool meterPlayedAnything (juce::int64 since);

    /** Clicks the routing button until the meter plays the input in the user's mapping. */
    ::testing::AssertionResult routeByClicking();

    /** The server goes away under the application; the clients end with it. */
    ::testing::AssertionResult endTheServer (ServerEnd end);
    /** jackd starts again under its name (PipeWire is back once its restart has finished). */
    ::testing::AssertionResult restartTheServer();
    /** The server goes away under the routing application and comes back with the stand-in
        clients, which ended with it. The application must live through it. */
    ::testing::AssertionResult endAndRestartTheServer (ServerEnd end);

    /** Changes the server's period as `jack_bufsize` does (on PipeWire that forces the graph's
        quantum, which TearDown gives back), and waits until the server runs it. */
    ::testing::AssertionResult changePeriod (int frames);

    /** Waits until the routing button shows `picture` (see RoutingButtonPicture). */
    bool waitForButton (const juce::String& picture, int timeoutMs);
    juce::String routingButton();
    bool clickRoutingButton();

    /** The clients whose ports feed the application's input ports, as the server lists them: the
        input device's source while one is open. */
    juce::StringArray clientsFeedingTheInput();
    /** The clients the application's output ports feed: the meter while routing, and the input
        device's output device, if it has one. */
    juce::StringArray clientsTheApplicationFeeds();

    /** What the test saw of the application, for failure messages. */
    std::string observed();

    /** Ends the application as the system does and returns its exit code. */
    int quit();
    void expectConfigKeepsTheUsersChoice();

    JackServer server { "kestro-e2e-serverloss" };
    std::unique_ptr<SpawnedProcess> meter, source;
    std::unique_ptr<MeterClientReport> report;
    std::unique_ptr<ChildApplication> app;
    juce::File home;
    juce::StringPairArray environment;

private:
    /** Every connection of the application's ports of one direction (JackPortIsInput or
        JackPortIsOutput), as pairs of its port and the other, as the server lists them. */
    std::vector<std::pair<juce::String, juce::String>> _connections (unsigned long direction);

    /** Whether the test changed the period, which PipeWire keeps beyond the test. */
    bool periodForced = false;

    std::unique_ptr<XvfbServer> ownDisplay;
    /** DISPLAY before the test set it to its own display's. */
    std::optional<juce::String> previousDisplay;
};
