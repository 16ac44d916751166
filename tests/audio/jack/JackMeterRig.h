#pragma once

#include "FakeJackServer.h"
#include "MeterTestRig.h"

#include "audio/jack/JackServerSession.h"

#include <memory>

/** The application's audio engine (MeterTestRig) with its input and the meter both on a JACK
    server of the test's own: the source "Test Source" (two outputs) is the input and
    "KM7-Solvin Output" (six inputs) the meter; the rig adds both clients. Message thread only. */
class JackMeterRig
{
public:
    static const juce::String sourceName;

    explicit JackMeterRig (FakeJackServer& server);

    /** Opens the source's two channels as the input, waits for the handler to find the meter and
        switches routing on; returns whether the handler routes. */
    bool startRouting();

    /** Lets the server's notifications reach the program and the message thread handle them. */
    void settle();

    FakeJackServer& server;
    const std::shared_ptr<JackServerSession> session;
    MeterTestRig rig;

private:
    static MeterTestRig::Options _options (FakeJackServer& server, const std::shared_ptr<JackServerSession>& session);
};
