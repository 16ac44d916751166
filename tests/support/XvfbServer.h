#pragma once

#include "SpawnedProcess.h"

#include <memory>

/** An X server of the test's own (Xvfb) at a display number the test chooses, for tests run
    through in-private-namespace.sh --network --displays: there no other X server is at any
    number, and none of the test's is seen outside, so the test may take any number, ":0"
    included. Nothing is started elsewhere (see displaysArePrivate). Stopped with SIGTERM, and
    waited for, at destruction. */
class XvfbServer
{
public:
    /** Starts `Xvfb :displayNumber` after startDelayMs (a display that appears late); its output
        and its ready mark go to files in `folder`. */
    XvfbServer (int displayNumber, const juce::File& folder, int startDelayMs = 0);
    ~XvfbServer();

    /** Whether this process's /tmp and network namespace are its own (see the class comment). */
    static bool displaysArePrivate();
    static bool isInstalled();

    /** ":N" */
    juce::String getName() const { return ":" + juce::String (number); }

    /** Waits until the server accepts connections; false on a timeout or when it has ended. */
    bool waitUntilReady (int timeoutMs);

    /** SIGTERM, and waits for the server to end; false if it had to be killed. */
    bool stop (int timeoutMs) { return process == nullptr || process->stop (timeoutMs); }

    juce::String readOutput() const { return process != nullptr ? process->readOutput() : juce::String(); }

private:
    const int number;
    const juce::File readyFile;
    std::unique_ptr<SpawnedProcess> process;

    JUCE_DECLARE_NON_COPYABLE (XvfbServer)
};
