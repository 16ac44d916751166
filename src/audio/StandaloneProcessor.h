#pragma once

#include "InputChoice.h"
#include "UsbPluginAudioProcessor.h"

#include <memory>
#include <vector>

/** The processor the application creates: owns the user's input device and feeds its audio into
    the mapped audio path. The input device's callbacks run on its audio thread, its start and
    stop on the thread that opens or closes it (the message thread here); everything else on the
    message thread. */
class StandaloneProcessor : public UsbPluginAudioProcessor,
                            public juce::AudioIODeviceCallback
{
public:
    /** deviceTypes serve both the input device and the meter; midiPorts is where the meter's MIDI
        port is looked for. Empty or null: the platform's. */
    explicit StandaloneProcessor (const AudioDeviceTypeFactory& deviceTypes = {},
                                  std::shared_ptr<MidiPortProvider> midiPorts = {});
    ~StandaloneProcessor() override;

    void getStateInformation (juce::MemoryBlock& destData) override;

    /** Whether the input audio goes through the channel mapping for this many active inputs. */
    static bool mapsInputCount (int numInputs) noexcept;

    /** For the input device manager: the user's choice takes a set-up the settings window chose
        and fits the mapping to the input open now (see InputChoice::deviceManagerChanged); then
        counts the open input's active inputs, sets the channel mode, and posts an
        UpdateRoutingMessage to the editor. Other sources go to the base. */
    void changeListenerCallback (juce::ChangeBroadcaster* source) override;

    void audioDeviceIOCallbackWithContext (const float* const* inputChannelData, int numInputChannels,
                                           float* const* outputChannelData, int numOutputChannels,
                                           int numSamples,
                                           const juce::AudioIODeviceCallbackContext& context) override;
    void audioDeviceAboutToStart (juce::AudioIODevice* device) override;
    void audioDeviceStopped() override;

    /** Active input channels of the current input device, as counted at its last start; 0 once
        the input device manager reports a count the program does not support. The input audio
        thread reads it. */
    std::atomic<int> numActiveInputs { 0 };
    juce::AudioDeviceManager inputDeviceManager;
    /** The input device's saved set-up, restored from or written to config.xml. */
    std::unique_ptr<juce::XmlElement> savedDeviceState;
    /** The user's input set-up and mapping, which the open input follows. */
    InputChoice inputChoice { inputDeviceManager, *this };

    /** Makes a saved set-up (the device manager's XML; null: the defaults) the user's choice and
        opens it (InputChoice::choose). */
    void openInputDevice (const juce::XmlElement* savedSetup);

    /** Closes the devices ahead of the destructor, as it closes them: the input first, whose stop
        closes the meter's output (through audioDeviceStopped), then the meter handler's thread,
        waited for at most meterStopWaitMs (-1: until it ends). For a shutdown that may not get
        as far as the destructor. Message thread. */
    void closeDevices (int meterStopWaitMs);

    /** The config.xml restore's part for the mapping: items beyond the six entries are ignored,
        an item that names none of six inputs leaves its entry as it was. The result is the
        user's mapping (InputChoice::restoreMapping). The routing rows are told. */
    void restoreChannelMapping (const std::vector<int32_t>& items);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (StandaloneProcessor)
};
