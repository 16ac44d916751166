#include "StandaloneProcessor.h"

#include "ChannelMode.h"

StandaloneProcessor::StandaloneProcessor (const AudioDeviceTypeFactory& deviceTypes,
                                          std::shared_ptr<MidiPortProvider> midiPorts)
    : UsbPluginAudioProcessor (deviceTypes, std::move (midiPorts))
{
    availableInputChannels = 6;
    pluginActive = true;

    addAudioDeviceTypes (inputDeviceManager, deviceTypes, &inputChoice);

    inputDeviceManager.addChangeListener (this);
    inputDeviceManager.addAudioCallback (this);
}

StandaloneProcessor::~StandaloneProcessor()
{
    // Removing the callback stops a running input, which closes the meter output (through
    // audioDeviceStopped) before the base destructor stops the handler thread.
    inputDeviceManager.removeChangeListener (this);
    inputDeviceManager.removeAudioCallback (this);
    inputDeviceManager.closeAudioDevice();
    savedDeviceState.reset();
}

void StandaloneProcessor::openInputDevice (const juce::XmlElement* savedSetup)
{
    inputChoice.choose (savedSetup);
}

void StandaloneProcessor::closeDevices (int meterStopWaitMs)
{
    inputDeviceManager.removeAudioCallback (this);
    inputDeviceManager.closeAudioDevice();

    // Not stopThread: it would kill a thread that outlasts the wait.
    deviceHandler.signalThreadShouldExit();
    deviceHandler.notify();
    deviceHandler.waitForThreadToExit (meterStopWaitMs);
}

bool StandaloneProcessor::mapsInputCount (int numInputs) noexcept
{
    return numInputs == 2 || numInputs == 6;
}

void StandaloneProcessor::getStateInformation (juce::MemoryBlock&) {}

void StandaloneProcessor::changeListenerCallback (juce::ChangeBroadcaster* source)
{
    if (source != &inputDeviceManager)
    {
        UsbPluginAudioProcessor::changeListenerCallback (source);
        return;
    }

    inputChoice.deviceManagerChanged();

    if (auto* device = inputDeviceManager.getCurrentAudioDevice())
    {
        const int n = device->getActiveInputChannels().countNumberOfSetBits();
        inputSampleRate = (int) device->getCurrentSampleRate();
        channelMode = ChannelMode::forInputCount (n);
        numActiveInputs = channelMode == ChannelMode::None ? 0 : n;
    }

    _postRoutingUpdateToEditor();
}

void StandaloneProcessor::restoreChannelMapping (const std::vector<int32_t>& items)
{
    std::vector<int32_t> restored (channelMapping.begin(), channelMapping.end());

    for (size_t i = 0; i < items.size() && i < restored.size(); ++i)
        if (juce::isPositiveAndBelow (items[i], RealtimeChannelMapping::numEntries))
            restored[i] = items[i];

    inputChoice.restoreMapping (restored);
}

void StandaloneProcessor::audioDeviceIOCallbackWithContext (const float* const* inputChannelData, int numInputChannels,
                                                            float* const* outputChannelData, int numOutputChannels,
                                                            int numSamples,
                                                            const juce::AudioIODeviceCallbackContext&)
{
    const int active = numActiveInputs.load();
    if (mapsInputCount (active) && numInputChannels == active)
        processBlock (inputChannelData, numInputChannels, numSamples);

    // The input device's own output plays nothing.
    for (int channel = 0; channel < numOutputChannels; ++channel)
        if (outputChannelData[channel] != nullptr)
            juce::FloatVectorOperations::clear (outputChannelData[channel], numSamples);
}

void StandaloneProcessor::audioDeviceAboutToStart (juce::AudioIODevice* device)
{
    numActiveInputs = device->getActiveInputChannels().countNumberOfSetBits();
    inputSampleRate = (int) device->getCurrentSampleRate();
    deviceHandler.prepareForDevices ((unsigned long) numActiveInputs.load(), inputSampleRate);
}

void StandaloneProcessor::audioDeviceStopped()
{
    // The meter output carries this input's audio, so it stops with it; routing stays off until
    // the user switches it on again. The handler does it, so that its own thread's work on the
    // meter device never overlaps.
    deviceHandler.inputDeviceStopped();

    // A stop may be the audio server's end (on the server's thread); the message thread then
    // closes the device.
    inputChoice.inputStopped();
}
