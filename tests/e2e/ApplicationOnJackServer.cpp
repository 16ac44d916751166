/*
 * Test fixture that runs the built application as a child process against a real JACK server,
 * either its own jackd or an already running PipeWire session. SetUp gives each test a private
 * HOME with a saved device setup, an empty ALSA configuration and, where displays are private, its
 * own Xvfb display. Tests then call launch, startClients (the meter first, which creates the
 * report that meterShowsUserMapping reads), routeByClicking, and the server-loss helpers. Port
 * connections are inspected through a short-lived patchbay client. TearDown stops the application,
 * the clients and the server, in that order, and restores DISPLAY.
 */
#include "ApplicationOnJackServer.h"

#include "MessagePump.h"
#include "RoutingButtonPicture.h"
#include "SourceClientSignal.h"

#include <jack/jack.h>

#include <csignal>
#include <cstdlib>
#include <functional>
#include <ostream>

namespace
{
/** The application's own JACK client, on which its devices register their ports. */
const juce::String applicationClientName ("Kestro Vantrel Standalone");

/** Runs `use` with a client of the test's own on the server, closed afterwards; false when none
    could be opened. */
bool withPatchbay (const std::function<void (jack_client_t*)>& use)
{
    jack_status_t status {};
    // JackNoStartServer keeps this check from launching a server itself; when none runs, as right
    // after endTheServer, the open fails and `use` is never called.
    auto* patchbay = jack_client_open ("kestro-e2e-patchbay", JackNoStartServer, &status);
    if (patchbay == nullptr)
        return false;

    use (patchbay);
    jack_client_close (patchbay);
    return true;
}

// For "Test Source:out_1" this gives "Test Source"; a name without a colon comes back whole.
juce::String clientOf (const juce::String& port) { return port.upToFirstOccurrenceOf (":", false, false); }
} // namespace

const juce::String ApplicationOnJackServer::meterName ("KM7-Solvin Output");
const juce::String ApplicationOnJackServer::sourceName ("Test Source");
const juce::String ApplicationOnJackServer::userMapping ("1,0,2,3,4,5");

const char* nameOf (ServerEnd end)
{
    switch (end)
    {
        case ServerEnd::sigterm: return "SIGTERM";
        case ServerEnd::sigkill: return "SIGKILL";
        case ServerEnd::pipewireRestart: return "PipeWireRestart";
    }
    return "Unknown";
}

// gtest finds PrintTo by argument type and uses it to print ServerEnd parameters, so failures name
// the ending rather than a raw number.
void PrintTo (ServerEnd end, std::ostream* stream) { *stream << nameOf (end); }

std::vector<ServerEnd> serverEndsOfThisRun()
{
    // A running PipeWire session is not this process's to kill, so only its restart is tested; the
    // test's own jackd is ended by both signals.
    if (JackServer::usesRunningServer())
        return { ServerEnd::pipewireRestart };

    return { ServerEnd::sigterm, ServerEnd::sigkill };
}

void ApplicationOnJackServer::SetUp()
{
    // createTempFile only picks an unused name; createDirectory below turns it into the directory
    // used as HOME.
    home = juce::File::createTempFile ("kestro-serverloss");
    ASSERT_TRUE (home.createDirectory());

    if (XvfbServer::displaysArePrivate())
    {
        ownDisplay = std::make_unique<XvfbServer> (1, home);
        ASSERT_TRUE (ownDisplay->waitUntilReady (15000)) << ownDisplay->readOutput();

        // The application, xdotool and the button's reader find it through DISPLAY.
        if (const char* display = std::getenv ("DISPLAY"))
            previousDisplay = juce::String (display);
        ::setenv ("DISPLAY", ownDisplay->getName().toRawUTF8(), 1);
    }
    else if (juce::SystemStats::getEnvironmentVariable ("DISPLAY", {}).isEmpty())
    {
        // When JACK is required, a missing display must fail the run instead of silently skipping
        // it.
        if (JackServer::isRequired())
            FAIL() << "KESTRO_REQUIRE_JACK is set, but there is no X display for the application";
        GTEST_SKIP() << "needs an X display (run under xvfb-run)";
    }

    // An empty output device name, so only the input and the channel mapping are chosen up front.
    ASSERT_TRUE (saveSetup ({}));

    // No sound card: the JACK server is the only place an input or the meter can be.
    const auto alsaConfig = home.getChildFile ("empty-alsa.conf");
    ASSERT_TRUE (alsaConfig.create());
    // Starts from the server's environment so the application reaches the same server; HOME then
    // points its configuration at the private directory.
    environment = server.environment();
    environment.set ("HOME", home.getFullPathName());
    environment.set ("ALSA_CONFIG_PATH", alsaConfig.getFullPathName());
}

void ApplicationOnJackServer::TearDown()
{
    // The application goes first with SIGKILL, so it cannot react to the clients or the server
    // leaving during teardown.
    if (app != nullptr && app->isRunning())
    {
        app->sendSignal (SIGKILL);
        app->waitForExit (5000);
    }

    stopClients();

    // PipeWire's session outlives the test: its quantum is given back to the graph.
    if (periodForced && JackServer::usesRunningServer())
    {
        juce::ChildProcess metadata;
        // Setting the forced quantum to 0 gives the choice of period back to PipeWire's graph;
        // changePeriod sets periodForced before its first attempt, so this runs even if that
        // attempt failed.
        EXPECT_TRUE (metadata.start ("pw-metadata -n settings 0 clock.force-quantum 0")
                     && metadata.waitForProcessToFinish (10000) && metadata.getExitCode() == 0)
            << "PipeWire's quantum stays forced";
    }

    EXPECT_TRUE (server.stop()) << "jackd ignored SIGTERM";

    if (ownDisplay != nullptr)
    {
        if (previousDisplay.has_value())
            ::setenv ("DISPLAY", previousDisplay->toRawUTF8(), 1);
        else
            ::unsetenv ("DISPLAY");

        EXPECT_TRUE (ownDisplay->stop (10000)) << "Xvfb ignored SIGTERM";
    }

    home.deleteRecursively();
}

::testing::AssertionResult ApplicationOnJackServer::saveSetup (const juce::String& outputDeviceName)
{
    // The input is sourceName on JACK at 48000, with userMapping as the ChannelMapping text;
    // expectConfigKeepsTheUsersChoice later reads these same elements back.
    const auto text = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<KestroVantrelStandalone><Processor><AudioDevice>"
                      "<DEVICESETUP deviceType=\"JACK\" audioOutputDeviceName=\""
                    + outputDeviceName + "\" audioInputDeviceName=\"" + sourceName
                    + "\" audioDeviceRate=\"48000\"/></AudioDevice><ChannelMapping>" + userMapping
                    + "</ChannelMapping></Processor></KestroVantrelStandalone>\n";

    // createDirectory also succeeds when the directory already exists, so a second save just
    // replaces the text.
    if (configFile().getParentDirectory().createDirectory() && configFile().replaceWithText (text))
        return ::testing::AssertionSuccess();

    return ::testing::AssertionFailure() << "cannot write " << configFile().getFullPathName();
}

::testing::AssertionResult ApplicationOnJackServer::startClients()
{
    if (auto started = startMeter(); ! started)
        return started;

    return startSource();
}

::testing::AssertionResult ApplicationOnJackServer::startMeter()
{
    meter = std::make_unique<SpawnedProcess> (juce::StringArray { KESTRO_E2E_METER_CLIENT, meterName, "6" },
                                              server.environment(), server.getLogFolder().getChildFile ("meter.log"));
    // Stops waiting as soon as the client exits, so a client that dies early fails at once; the
    // second check tells exit apart from "ready".
    if (! pumpMessagesUntil ([this] { return meter->hasWrittenLine ("ready") || ! meter->isRunning(); }, 30000)
        || ! meter->hasWrittenLine ("ready"))
        return ::testing::AssertionFailure() << "the meter client did not join: " << meter->readOutput();

    // The report reads the meter's output file, so it exists only once the meter has joined.
    report = std::make_unique<MeterClientReport> (meter->getOutputFile());
    return ::testing::AssertionSuccess();
}

::testing::AssertionResult ApplicationOnJackServer::startSource()
{
    source = std::make_unique<SpawnedProcess> (juce::StringArray { KESTRO_E2E_SOURCE_CLIENT, sourceName, "2" },
                                               server.environment(), server.getLogFolder().getChildFile ("source.log"));
    if (! pumpMessagesUntil ([this] { return source->hasWrittenLine ("ready") || ! source->isRunning(); }, 30000)
        || ! source->hasWrittenLine ("ready"))
        return ::testing::AssertionFailure() << "the source client did not join: " << source->readOutput();

    return ::testing::AssertionSuccess();
}

void ApplicationOnJackServer::stopClients()
{
    stopSource();
    stopMeter();
}

void ApplicationOnJackServer::stopSource()
{
    if (source != nullptr)
    {
        // EXPECT rather than ASSERT, so a client that won't stop is recorded and teardown still
        // goes on to the meter and the server.
        EXPECT_TRUE (source->stop (5000));
    }
    source.reset();
}

void ApplicationOnJackServer::stopMeter()
{
    if (meter != nullptr)
    {
        EXPECT_TRUE (meter->stop (5000));
    }
    meter.reset();
    // The report goes with the meter whose output it reads.
    report.reset();
}

void ApplicationOnJackServer::launch (const juce::String& logName)
{
    app = std::make_unique<ChildApplication> (KESTRO_APP_BINARY, environment, home.getChildFile (logName + ".log"));
}

bool ApplicationOnJackServer::meterShowsUserMapping (juce::int64 since, int timeoutMs)
{
    const auto level = SourceClientSignal::levelOfChannel;

    return pumpMessagesUntil ([&]
    {
        for (auto& window : report->readNewWindows())
            if (window.beginMicroseconds >= since && MeterClientReport::carries (window, 0, level (1))
                && MeterClientReport::carries (window, 1, level (0)))
                return true;

        return false;
    }, timeoutMs);
}

// A single pass with no waiting: true if any port of any window since `since` is not silent.
bool ApplicationOnJackServer::meterPlayedAnything (juce::int64 since)
{
    for (auto& window : report->readNewWindows())
        for (size_t port = 0; port < window.ports.size(); ++port)
            if (window.beginMicroseconds >= since && ! MeterClientReport::isSilent (window, port))
                return true;

    return false;
}

::testing::AssertionResult ApplicationOnJackServer::routeByClicking()
{
    // A click before the meter has been found does nothing, so the test clicks again after a
    // while; a click while routing would end it, so it waits long enough for routing to show first.
    for (int attempt = 0; attempt < 8; ++attempt)
    {
        // Taken before each click, so each attempt is judged only on audio that follows it.
        const auto since = MeterClientReport::now();

        // A window that has only just been found may not be viewable yet on a busy machine, and
        // xdotool then refuses it; that click, like one before the meter was found, is tried again.
        if (! clickRoutingButton())
        {
            // A refused click with the application gone can never succeed, so the test fails at
            // once with the end of its output.
            if (! app->isRunning())
                return ::testing::AssertionFailure() << "the application ended before routing:\n"
                                                     << app->readOutput().getLastCharacters (3000);

            juce::Thread::sleep (500);
            continue;
        }

        // Each accepted click is given up to 5 s to show, so eight attempts can take over 40 s.
        if (meterShowsUserMapping (since, 5000))
            return ::testing::AssertionSuccess();
    }

    return ::testing::AssertionFailure() << "the meter never played the source in the user's mapping; " << observed();
}

::testing::AssertionResult ApplicationOnJackServer::endTheServer (ServerEnd end)
{
    if (end == ServerEnd::pipewireRestart)
    {
        if (const auto problem = server.restartRunningServer(); problem.isNotEmpty())
            return ::testing::AssertionFailure() << problem;
    }
    else
    {
        // Only the test's own jackd reaches here; it gets up to 10 s to exit on the signal.
        const int signal = end == ServerEnd::sigkill ? SIGKILL : SIGTERM;
        if (! server.getProcess()->sendSignal (signal))
            return ::testing::AssertionFailure() << "jackd could not be signalled";
        if (! server.getProcess()->waitForExit (10000))
            return ::testing::AssertionFailure() << "jackd did not end on signal " << signal;
    }

    const auto start = juce::Time::getMillisecondCounter();
    // The application has 5 s to fall over with the server; still running after that counts as
    // surviving. The unsigned millisecond difference stays correct across the counter's wrap.
    while (app->isRunning() && juce::Time::getMillisecondCounter() - start < 5000)
        juce::Thread::sleep (100);

    if (! app->isRunning())
        return ::testing::AssertionFailure() << "the application died with the server:\n"
                                             << app->readOutput().getLastCharacters (3000);

    // The clients belonged to the ended server; endAndRestartTheServer starts fresh ones after the
    // restart.
    stopClients();
    return ::testing::AssertionSuccess();
}

::testing::AssertionResult ApplicationOnJackServer::restartTheServer()
{
    // A running server was already restarted in endTheServer, so there is nothing to start here.
    if (JackServer::usesRunningServer())
        return ::testing::AssertionSuccess();

    if (const auto problem = server.start(); problem.isNotEmpty())
        return ::testing::AssertionFailure() << "jackd did not start again: " << problem;

    return ::testing::AssertionSuccess();
}

::testing::AssertionResult ApplicationOnJackServer::endAndRestartTheServer (ServerEnd end)
{
    if (auto ended = endTheServer (end); ! ended)
        return ended;

    if (auto restarted = restartTheServer(); ! restarted)
        return restarted;

    return startClients();
}

::testing::AssertionResult ApplicationOnJackServer::changePeriod (int frames)
{
    // jack_bufsize itself: PipeWire's JACK library forces the graph's quantum for that program
    // only, and for any other a quantum of the client's own node. On a busy machine PipeWire's
    // graph now and then keeps its period at the first asking, so it is asked up to three times.
    periodForced = true;
    // Holds the last period seen for the failure message; it stays 0 if no patchbay client could
    // be opened.
    int running = 0;

    for (int attempt = 0; attempt < 3; ++attempt)
    {
        juce::ChildProcess bufsize;
        if (! bufsize.start (juce::StringArray { "jack_bufsize", juce::String (frames) }))
            return ::testing::AssertionFailure() << "jack_bufsize cannot start";

        // Output is read before waiting so that jack_bufsize's own message goes into a failure.
        const auto output = bufsize.readAllProcessOutput();
        if (! bufsize.waitForProcessToFinish (10000) || bufsize.getExitCode() != 0)
            return ::testing::AssertionFailure() << "jack_bufsize " << frames << " failed: " << output;

        // jackd runs the new period when jack_bufsize returns; PipeWire's graph follows a moment later.
        const auto runsIt = [&]
        {
            // A fresh patchbay client for each poll, so each reading is the server's current
            // buffer size.
            withPatchbay ([&] (jack_client_t* patchbay) { running = (int) jack_get_buffer_size (patchbay); });
            return running == frames;
        };

        if (pumpMessagesUntil (runsIt, 5000))
            return ::testing::AssertionSuccess();
    }

    return ::testing::AssertionFailure() << "the server still runs " << running << " frames a period, not " << frames;
}

bool ApplicationOnJackServer::waitForButton (const juce::String& picture, int timeoutMs)
{
    return pumpMessagesUntil ([&] { return routingButton() == picture; }, timeoutMs);
}

juce::String ApplicationOnJackServer::routingButton()
{
    const auto window = app->findWindow();
    // "no window" never matches a picture, so waitForButton keeps waiting and observed reports it.
    return window.isEmpty() ? juce::String ("no window") : RoutingButtonPicture::read (window);
}

bool ApplicationOnJackServer::clickRoutingButton()
{
    // False when xdotool refuses the click; routeByClicking treats that as a retry.
    return app->click (RoutingButtonPicture::centreX, RoutingButtonPicture::centreY);
}

juce::StringArray ApplicationOnJackServer::clientsFeedingTheInput()
{
    juce::StringArray clients;
    // Input ports of the application list the ports feeding them; two ports fed by the same client
    // give that client once.
    for (auto& [ours, theirs] : _connections (JackPortIsInput))
        clients.addIfNotAlreadyThere (clientOf (theirs));
    return clients;
}

juce::StringArray ApplicationOnJackServer::clientsTheApplicationFeeds()
{
    juce::StringArray clients;
    for (auto& [ours, theirs] : _connections (JackPortIsOutput))
        clients.addIfNotAlreadyThere (clientOf (theirs));
    return clients;
}

// Returns (application port, connected port) pairs for the application's audio ports in
// `direction`; the list is empty when no patchbay client opens. The pattern is a regular
// expression anchored at the start, so only ports of the application's own client match. Each
// array from JACK is released with jack_free after copying its names.
std::vector<std::pair<juce::String, juce::String>> ApplicationOnJackServer::_connections (unsigned long direction)
{
    std::vector<std::pair<juce::String, juce::String>> connections;

    withPatchbay ([&] (jack_client_t* patchbay)
    {
        const auto pattern = "^" + applicationClientName + ":";
        const char** ours = jack_get_ports (patchbay, pattern.toRawUTF8(), JACK_DEFAULT_AUDIO_TYPE, direction);
        if (ours == nullptr)
            return;

        for (auto** port = ours; *port != nullptr; ++port)
            if (auto* handle = jack_port_by_name (patchbay, *port))
                if (const char** theirs = jack_port_get_all_connections (patchbay, handle))
                {
                    for (auto** other = theirs; *other != nullptr; ++other)
                        connections.emplace_back (*port, *other);
                    jack_free (theirs);
                }

        jack_free (ours);
    });

    return connections;
}

std::string ApplicationOnJackServer::observed()
{
    juce::StringArray connections;
    for (auto& [ours, theirs] : _connections (JackPortIsInput))
        connections.add (ours.fromFirstOccurrenceOf (":", false, false) + " <- " + theirs);
    for (auto& [ours, theirs] : _connections (JackPortIsOutput))
        connections.add (ours.fromFirstOccurrenceOf (":", false, false) + " -> " + theirs);

    return ("routing button: " + routingButton() + "; the application's ports are connected: "
            + (connections.isEmpty() ? juce::String ("to nothing") : connections.joinIntoString (", "))
            + "; the application's output ends:\n" + app->readOutput().getLastCharacters (3000))
        .toStdString();
}

int ApplicationOnJackServer::quit()
{
    // -1 when SIGTERM cannot even be sent; otherwise the result of waiting up to 15 s for the
    // exit.
    if (! app->sendSignal (SIGTERM))
        return -1;

    return app->waitForExit (15000);
}

void ApplicationOnJackServer::expectConfigKeepsTheUsersChoice()
{
    auto root = juce::parseXML (configFile());
    ASSERT_NE (root, nullptr) << configFile().loadFileAsString();
    // Processor is checked before its child is taken; the ASSERTs below return early, so the
    // unchecked lookup of Processor further down only runs once it is known to exist.
    auto* setup = root->getChildByName ("Processor") != nullptr
                      ? root->getChildByName ("Processor")->getChildByName ("AudioDevice")
                      : nullptr;
    ASSERT_NE (setup, nullptr) << configFile().loadFileAsString();
    ASSERT_NE (setup->getFirstChildElement(), nullptr) << configFile().loadFileAsString();
    // The first element under AudioDevice is the DEVICESETUP that saveSetup wrote; after a run it
    // must still name the source on JACK.
    EXPECT_EQ (setup->getFirstChildElement()->getStringAttribute ("audioInputDeviceName"), sourceName);
    EXPECT_EQ (setup->getFirstChildElement()->getStringAttribute ("deviceType"), juce::String ("JACK"));

    auto* mapping = root->getChildByName ("Processor")->getChildByName ("ChannelMapping");
    ASSERT_NE (mapping, nullptr) << configFile().loadFileAsString();
    EXPECT_EQ (mapping->getAllSubText().trim(), userMapping);
}
