#pragma once

#include <juce_audio_devices/juce_audio_devices.h>

#include <memory>
#include <optional>
#include <vector>

class UsbPluginAudioProcessor;

/** The user's choice of input: the device set-up chosen in the settings window or restored from
    config.xml (none: the defaults), and the channel mapping made for it. The device open in the
    input device manager follows the choice, and config.xml saves the choice, not what happens to
    be open.

    - A choice is what the user made: the restore's set-up (choose) and mapping (restoreMapping),
      or a set-up the settings window gave the manager, which also resets the mapping. Nothing
      else changes it.
    - When the chosen input leaves (its JACK client quits, its server ends), the device closes
      and nothing opens in its place (_closeInputThatHasGone); when it is listed again, the choice
      opens again with its mapping (handleAsyncUpdate), a JACK server's return being looked for
      every 2 s meanwhile (timerCallback). Routing is not resumed: the meter handler ends it with
      every stop of the input.
    - While the open input does not carry the whole choice (closed, another device standing in,
      or a JACK source still registering the ports the set-up names), the user's mapping waits as
      pendingMapping, and the open input gets it as far as it fits.

    Everything runs on the message thread, but inputStopped, which any thread may call. */
class InputChoice : public juce::AudioIODeviceType::Listener,
                    private juce::AsyncUpdater,
                    private juce::Timer
{
public:
    InputChoice (juce::AudioDeviceManager& inputDeviceManager, UsbPluginAudioProcessor& processor);
    ~InputChoice() override;

    /** Makes a saved set-up the choice (null: the defaults) and opens it. On a running JACK
        server only the set-up's own input opens, with its output when that is listed and is not
        the meter's (else with none); elsewhere JUCE's fallback may open a default device when the
        set-up's does not open. */
    void choose (const juce::XmlElement* setup);

    /** The mapping read from config.xml (six entries, made from the current mapping and the
        items that name one of six inputs). The open input gets it as far as it fits. */
    void restoreMapping (const std::vector<int32_t>& restored);

    /** The set-up config.xml saves: the user's choice, null for the defaults. */
    std::unique_ptr<juce::XmlElement> getSetup();
    /** The mapping config.xml saves: the user's, also while it waits for its input. */
    std::vector<int32_t> getMapping();

    /** For the manager's change notification: takes a set-up the settings window chose, closes
        an input that has gone, and fits the mapping to the input open now (none: nothing). An
        input that differs from the one the last notification found gets the user's waiting
        mapping, or the identity in its first active entries; an unchanged input keeps the
        mapping the user may be editing. */
    void deviceManagerChanged();

    /** The input device stopped, on any thread: its server may have gone, and the message
        thread then closes it. */
    void inputStopped() { stoppedInputCheck.triggerAsyncUpdate(); }

    /** Closes a JACK input whose server or source has gone before the manager, which hears of
        list changes after this, would fall back to another device; then, on a later turn of
        the message loop, opens the choice if it has come back. */
    void audioDeviceListChanged() override;

private:
    /** What the mapping was last fitted to: the device type, the input's name as the manager's
        set-up has it (a device with an input and an output bears the output's name) and the
        active inputs. */
    struct OpenInput
    {
        juce::String typeName, inputName;
        juce::BigInteger activeInputs;

        bool operator== (const OpenInput& other) const
        {
            return typeName == other.typeName && inputName == other.inputName && activeInputs == other.activeInputs;
        }
    };

    /** The input's return: opens the choice when its input is listed and is not open with all
        it names; the first call opens the defaults unless a set-up was chosen before. */
    void handleAsyncUpdate() override;
    /** While the input waits for a JACK server that has gone, looks for it: a scan finds its
        return, and the list change that follows opens the input. While the chosen input is
        listed but did not open, tries again. */
    void timerCallback() override;

    void _open();
    void _openDefaults();
    bool _closeInputThatHasGone();
    /** Takes the manager's set-up as the user's choice when the settings window has changed it. */
    void _takeUsersChoice();
    /** Keeps the current mapping as the user's while the choice is away, if it carried it. */
    void _keepMapping();
    void _fitMapping (int numActiveInputs);
    void _noteChannelsAtOpen();

    bool _isListed() const;
    bool _isChosenInput (juce::AudioIODevice& device) const;
    /** Whether `device` is the chosen input with every channel the choice names active. */
    bool _carriesChoice (juce::AudioIODevice* device) const;
    /** Whether a channel the choice names and the open JACK input lacks has been registered by
        its source since it opened. */
    bool _awaitedChannelHasCome (juce::AudioIODevice& device) const;
    juce::BigInteger _channelsAskedFor() const;
    juce::AudioIODeviceType* _typeNamed (const juce::String& name) const;

    struct StoppedInputCheck : juce::AsyncUpdater
    {
        explicit StoppedInputCheck (InputChoice& c) : choice (c) {}
        void handleAsyncUpdate() override;
        InputChoice& choice;
    };

    juce::AudioDeviceManager& manager;
    UsbPluginAudioProcessor& processor;

    /** The user's set-up; null for the defaults. */
    std::unique_ptr<juce::XmlElement> setup;
    /** The manager's set-up as this class last left it: any other is the settings window's. */
    std::unique_ptr<juce::XmlElement> setupAfterOwnChange;
    /** The user's mapping while the open input does not carry it. */
    std::optional<std::vector<int32_t>> pendingMapping;

    std::optional<OpenInput> lastNotifiedInput;
    /** Whether the last notification found the whole choice open. */
    bool lastCarriedChoice = false;
    /** The channels the open input could connect when it opened; a channel beyond them has come
        since. */
    int numChannelsAtOpen = 0;
    bool hasOpened = false;
    StoppedInputCheck stoppedInputCheck { *this };
    /** No set-up is chosen, and JACK's default input opens once JACK lists one: its server ran
        with none at a first start, or its end or its source's closed the default input. */
    bool jackDefaultsAwaited = false;

    JUCE_DECLARE_NON_COPYABLE (InputChoice)
};
