/*
 * Builds a MeterTestRig whose only audio device type is JACK, over a session on a FakeJackServer,
 * and routes the source into the meter through it. The constructor's initialiser order matters:
 * the session must exist before `_options` copies it into the rig's factory, and `_options`
 * registers both clients on the server before the rig is built, so the rig starts with them
 * already present. `startRouting` then opens the source, lets the server's notifications land
 * through `settle`, and waits for the handler before switching routing on.
 */
#include "JackMeterRig.h"

#include "MessagePump.h"

#include "audio/jack/JackAudioDeviceType.h"

const juce::String JackMeterRig::sourceName ("Test Source");

JackMeterRig::JackMeterRig (FakeJackServer& s)
    : server (s),
      session (std::make_shared<JackServerSession> (s, 200)),
      rig (_options (s, session))
{
}

MeterTestRig::Options JackMeterRig::_options (FakeJackServer& server, const std::shared_ptr<JackServerSession>& session)
{
    server.addClient (sourceName.toStdString(), 0, 2);
    server.addClient (MeterTestRig::meterName.toStdString(), 6, 0);

    // JACK is the only type: the rig's virtual microphone does not open, and nothing else can.
    MeterTestRig::Options options;
    options.outputs.clear();
    options.withSpeakers = false;
    options.deviceTypes = [session] (VirtualDeviceRegistry&) -> AudioDeviceTypeFactory
    {
        return [session]
        {
            std::vector<std::unique_ptr<juce::AudioIODeviceType>> types;
            types.push_back (std::make_unique<JackAudioDeviceType> (session));
            return types;
        };
    };

    return options;
}

bool JackMeterRig::startRouting()
{
    auto& manager = rig.processor->inputDeviceManager;
    auto setup = manager.getAudioDeviceSetup();
    setup.inputDeviceName = sourceName;
    setup.outputDeviceName = {};
    setup.inputChannels.clear();
    setup.inputChannels.setRange (0, 2, true);
    setup.useDefaultInputChannels = false;
    setup.outputChannels.clear();
    setup.useDefaultOutputChannels = false;

    // A non-empty string from setAudioDeviceSetup is the manager's error, so no device opened and
    // routing is not attempted.
    if (manager.setAudioDeviceSetup (setup, true).isNotEmpty())
        return false;

    settle();
    return rig.waitForState (DeviceState::DeviceReady) && rig.setRouting (true);
}

void JackMeterRig::settle()
{
    // Five rounds of delivery and pumping pass on notifications raised while earlier ones were
    // handled, not just the ones already queued.
    for (int i = 0; i < 5; ++i)
    {
        server.deliverNotifications();
        pumpMessagesFor (5);
    }
}
