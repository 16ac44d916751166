#include "InputChoice.h"

#include "AudioDeviceHandler.h"
#include "ChannelMode.h"
#include "StandaloneProcessor.h"
#include "jack/JackAudioDevice.h"
#include "jack/JackAudioDeviceType.h"

namespace
{
const juce::String s_preferredDeviceName ("ASIO");
/** The input channels the manager is initialised with: a set-up that names none asks for these. */
constexpr int s_numInputsByDefault = 2;

/** The input device and the output device a saved set-up names, as JUCE reads them. */
std::pair<juce::String, juce::String> deviceNamesOf (const juce::XmlElement& setup)
{
    if (const auto both = setup.getStringAttribute ("audioDeviceName"); both.isNotEmpty())
        return { both, both };

    return { setup.getStringAttribute ("audioInputDeviceName"), setup.getStringAttribute ("audioOutputDeviceName") };
}

bool isEquivalent (const juce::XmlElement* a, const juce::XmlElement* b)
{
    return a == nullptr ? b == nullptr : b != nullptr && a->isEquivalentTo (b, true);
}

JackAudioDeviceType* runningJackIn (juce::AudioDeviceManager& manager)
{
    for (auto* type : manager.getAvailableDeviceTypes())
        if (auto* jack = dynamic_cast<JackAudioDeviceType*> (type); jack != nullptr && jack->isServerRunning())
            return jack;

    return nullptr;
}
} // namespace

InputChoice::InputChoice (juce::AudioDeviceManager& m, UsbPluginAudioProcessor& p)
    : manager (m), processor (p)
{
    // The defaults open on the message loop's first turn, unless a set-up is chosen by then:
    // opening them now would start a device that the config.xml restore right after replaces,
    // and JUCE's first type with devices (ALSA) may give one whose thread cannot stop
    // (pipewire-alsa's stream blocks when PipeWire has no node); replacing it cancels that thread
    // by force, which aborts the process.
    triggerAsyncUpdate();
    startTimer (2000);
}

InputChoice::~InputChoice()
{
    stopTimer();

    for (auto* type : manager.getAvailableDeviceTypes())
        type->removeListener (this);

    cancelPendingUpdate();
    stoppedInputCheck.cancelPendingUpdate();
}

//==============================================================================
void InputChoice::choose (const juce::XmlElement* newSetup)
{
    setup = newSetup != nullptr ? std::make_unique<juce::XmlElement> (*newSetup) : nullptr;
    _open();
}

void InputChoice::_open()
{
    hasOpened = true;
    jackDefaultsAwaited = false;

    if (manager.getCurrentAudioDevice() != nullptr)
        manager.closeAudioDevice();

    if (setup == nullptr)
    {
        _openDefaults();
    }
    else if (auto* jack = dynamic_cast<JackAudioDeviceType*> (_typeNamed (setup->getStringAttribute ("deviceType")));
             jack != nullptr && jack->isServerRunning())
    {
        // The user's source and nothing in its place: JUCE's fallback would take another client.
        // Its output plays nothing; one that is not listed, or is the meter's (whose ports are
        // the meter handler's alone), is left out.
        if (_isListed())
        {
            auto [inputName, outputName] = deviceNamesOf (*setup);

            if (outputName.isNotEmpty()
                && (! jack->getDeviceNames (false).contains (outputName) || AudioDeviceHandler::isMeterOutput (jack->getTypeName(), outputName)))
                outputName = {};

            auto toOpen = std::make_unique<juce::XmlElement> (*setup);
            toOpen->removeAttribute ("audioDeviceName");
            toOpen->setAttribute ("audioInputDeviceName", inputName);
            toOpen->setAttribute ("audioOutputDeviceName", outputName);
            manager.initialise (s_numInputsByDefault, 1, toOpen.get(), false, s_preferredDeviceName, nullptr);
        }
    }
    else
    {
        // Any other type, or JACK without its server: JUCE's fallback to the first type that lists
        // a device, as everywhere else.
        manager.initialise (s_numInputsByDefault, 1, setup.get(), true, s_preferredDeviceName, nullptr);
    }

    setupAfterOwnChange = manager.createStateXml();

    _noteChannelsAtOpen();
}

void InputChoice::_noteChannelsAtOpen()
{
    // The open connects every channel asked for that its source has: those beyond the last one
    // it connected were not there yet. (The source's list of ports may have grown meanwhile.)
    auto* device = manager.getCurrentAudioDevice();
    numChannelsAtOpen = device != nullptr ? device->getActiveInputChannels().getHighestBit() + 1 : 0;
}

void InputChoice::_openDefaults()
{
    // JUCE's defaults come from the first type that lists a device: ALSA before JACK. While a
    // JACK server runs (PipeWire's too), its default input is the one the user hears, and ALSA's
    // "default" may be a sound server's PCM that never starts. The manager keeps a current type
    // that lists devices, so JACK is made current first, with no channels asked for, which opens
    // nothing; the defaults then stay the manager's own (no saved set-up for config.xml). With no
    // JACK input listed yet nothing is opened: the manager would take the first type that lists
    // a device instead.
    //
    // On JACK the defaults take no output: the input's plays nothing, and the first client that
    // takes audio may be the meter's, whose ports are the meter handler's alone.
    if (auto* jack = runningJackIn (manager))
    {
        manager.initialise (0, 0, nullptr, false);
        manager.setCurrentAudioDeviceType (jack->getTypeName(), false);

        if (jack->getDeviceNames (true).isEmpty())
            jackDefaultsAwaited = true;
        else
            manager.initialise (s_numInputsByDefault, 0, nullptr, true, s_preferredDeviceName, nullptr);

        return;
    }

    manager.initialise (s_numInputsByDefault, 1, nullptr, true, s_preferredDeviceName, nullptr);
}

//==============================================================================
void InputChoice::audioDeviceListChanged()
{
    _closeInputThatHasGone();
    triggerAsyncUpdate();
}

void InputChoice::handleAsyncUpdate()
{
    _takeUsersChoice();

    // The first turn of the message loop opens the defaults, unless a set-up was chosen or opened.
    if (! hasOpened)
    {
        if (manager.getCurrentAudioDevice() == nullptr)
            _open();
        else
            hasOpened = true;

        return;
    }

    auto* device = manager.getCurrentAudioDevice();

    if (setup != nullptr)
    {
        if (_isListed() && (device == nullptr || ! _isChosenInput (*device) || _awaitedChannelHasCome (*device)))
        {
            _keepMapping();
            _open();
        }
    }
    else if (device == nullptr && jackDefaultsAwaited)
    {
        if (auto* jack = runningJackIn (manager); jack != nullptr && ! jack->getDeviceNames (true).isEmpty())
            _open();
    }
}

void InputChoice::StoppedInputCheck::handleAsyncUpdate()
{
    if (choice._closeInputThatHasGone())
        choice.manager.sendChangeMessage();
}

void InputChoice::timerCallback()
{
    if (manager.getCurrentAudioDevice() != nullptr || (setup == nullptr && ! jackDefaultsAwaited))
        return;

    // Listed, but its opening failed: a JACK client's ports are listed from their registration,
    // but can be connected only once it is active, which no list change tells.
    if (setup != nullptr && _isListed())
    {
        triggerAsyncUpdate();
        return;
    }

    auto* type = setup != nullptr ? _typeNamed (setup->getStringAttribute ("deviceType")) : nullptr;

    for (auto* t : manager.getAvailableDeviceTypes())
        if (type == nullptr && dynamic_cast<JackAudioDeviceType*> (t) != nullptr)
            type = t;

    if (auto* jack = dynamic_cast<JackAudioDeviceType*> (type); jack != nullptr && ! jack->isServerRunning())
        jack->scanForDevices();
}

bool InputChoice::_closeInputThatHasGone()
{
    auto* device = manager.getCurrentAudioDevice();

    if (device == nullptr)
        return false;

    auto gone = JackAudioDevice::hasLostServer (device);
    auto* type = manager.getCurrentDeviceTypeObject();

    if (auto* jack = dynamic_cast<JackAudioDeviceType*> (type); jack != nullptr && device->getTypeName() == jack->getTypeName())
    {
        // The manager falls back only when the device's own name (its output's) has left; its
        // input may have gone alone.
        const auto inputName = manager.getAudioDeviceSetup().inputDeviceName;
        const auto inputs = jack->getDeviceNames (true), outputs = jack->getDeviceNames (false);

        gone = gone || ! jack->isServerRunning()
            || (inputName.isNotEmpty() && ! inputs.contains (inputName))
            || (! inputs.contains (device->getName()) && ! outputs.contains (device->getName()));
    }

    if (! gone)
        return false;

    _keepMapping();

    if (setup == nullptr)
        jackDefaultsAwaited = true;

    manager.closeAudioDevice();
    return true;
}

void InputChoice::_takeUsersChoice()
{
    auto now = manager.createStateXml();

    if (isEquivalent (now.get(), setupAfterOwnChange.get()))
        return;

    // JUCE's device selector lives with the settings window, also while that is hidden, and may
    // answer the chosen input's leaving with a set-up that names no device (its box falls back to
    // "none"): that is the input gone, not the user's choice.
    if (now != nullptr && setup != nullptr && manager.getCurrentAudioDevice() == nullptr && ! _isListed()
        && deviceNamesOf (*now).first.isEmpty() && deviceNamesOf (*now).second.isEmpty())
    {
        setupAfterOwnChange = std::move (now);
        return;
    }

    // The settings window changed the set-up: the user's choice from now on, with a fresh mapping.
    setupAfterOwnChange = now != nullptr ? std::make_unique<juce::XmlElement> (*now) : nullptr;
    setup = std::move (now);
    pendingMapping.reset();
    jackDefaultsAwaited = false;
    _noteChannelsAtOpen();
}

//==============================================================================
void InputChoice::deviceManagerChanged()
{
    _takeUsersChoice();
    _closeInputThatHasGone();

    // One call may stand for several coalesced changes; only the device open now counts.
    auto* device = manager.getCurrentAudioDevice();

    if (device == nullptr)
    {
        // Whatever opens next is a change, even the same input again.
        lastNotifiedInput.reset();
        lastCarriedChoice = false;
        return;
    }

    const OpenInput input { device->getTypeName(), manager.getAudioDeviceSetup().inputDeviceName,
                            device->getActiveInputChannels() };
    const bool inputChanged = ! (lastNotifiedInput.has_value() && *lastNotifiedInput == input);
    const bool carried = _carriesChoice (device);

    // The chosen input lost channels, or another stands in: the user's mapping waits for it.
    if (! carried)
        _keepMapping();

    lastNotifiedInput = input;
    lastCarriedChoice = carried;

    const int n = input.activeInputs.countNumberOfSetBits();

    // A count the program does not map leaves the mapping as it is, but is a new revert point.
    if (ChannelMode::forInputCount (n) == ChannelMode::None)
    {
        if (inputChanged)
            processor.channelMapping.saveState();

        return;
    }

    // A waiting mapping is fitted even to an unchanged input that carries the choice: the
    // restore may have come after the notification that first found it. An unchanged input that
    // does not keeps what it has: the user may have edited it since.
    if (inputChanged || (pendingMapping.has_value() && carried))
    {
        _fitMapping (n);

        // The audio path maps no other count.
        if (carried && StandaloneProcessor::mapsInputCount (n))
            pendingMapping.reset();

        // An unchanged input also keeps the revert point: the user may be editing the mapping.
        processor.channelMapping.saveState();
    }

    // Rows filled before this change still have their fill's change notification queued; told
    // now, that notification finds the new entries instead of swapping old ones back.
    processor.channelMapping.notifyObservers();
}

void InputChoice::restoreMapping (const std::vector<int32_t>& restored)
{
    pendingMapping = restored;

    // The device the set-up restore has just opened (its start has counted its inputs) decides;
    // the input audio thread may already be reading the entries. With no input open, or one
    // whose count the program does not map, the mapping is kept as stored.
    auto* device = manager.getCurrentAudioDevice();
    const int n = device != nullptr ? device->getActiveInputChannels().countNumberOfSetBits() : 0;

    if (ChannelMode::forInputCount (n) == ChannelMode::None)
        processor.setChannelMapping (restored, 0);
    else
        _fitMapping (n);

    // The settings window's routing rows were filled before the restore and still have their
    // fill's change notification queued; told now, they show the restored entries, so that
    // notification no longer swaps the old selection back in.
    processor.channelMapping.notifyObservers();
}

void InputChoice::_fitMapping (int n)
{
    if (! pendingMapping.has_value())
        processor.resetChannelMapping (n);
    else if (! processor.setChannelMapping (*pendingMapping, n))
        processor.setChannelMapping (ChannelMappingRules::withIdentityPrefix (*pendingMapping, n), n);
}

void InputChoice::_keepMapping()
{
    if (! pendingMapping.has_value() && lastCarriedChoice)
        pendingMapping = std::vector<int32_t> (processor.channelMapping.begin(), processor.channelMapping.end());

    lastCarriedChoice = false;
}

std::unique_ptr<juce::XmlElement> InputChoice::getSetup()
{
    _takeUsersChoice();
    return setup != nullptr ? std::make_unique<juce::XmlElement> (*setup) : nullptr;
}

std::vector<int32_t> InputChoice::getMapping()
{
    _takeUsersChoice();
    return pendingMapping.value_or (std::vector<int32_t> (processor.channelMapping.begin(), processor.channelMapping.end()));
}

//==============================================================================
juce::AudioIODeviceType* InputChoice::_typeNamed (const juce::String& name) const
{
    for (auto* type : manager.getAvailableDeviceTypes())
        if (type->getTypeName() == name)
            return type;

    return nullptr;
}

bool InputChoice::_isListed() const
{
    auto* type = _typeNamed (setup->getStringAttribute ("deviceType"));
    const auto inputName = deviceNamesOf (*setup).first;
    return type != nullptr && inputName.isNotEmpty() && type->getDeviceNames (true).contains (inputName);
}

bool InputChoice::_isChosenInput (juce::AudioIODevice& device) const
{
    return setup != nullptr && device.getTypeName() == setup->getStringAttribute ("deviceType")
        && manager.getAudioDeviceSetup().inputDeviceName == deviceNamesOf (*setup).first;
}

juce::BigInteger InputChoice::_channelsAskedFor() const
{
    juce::BigInteger channels;

    if (setup->hasAttribute ("audioDeviceInChans"))
        channels.parseString (setup->getStringAttribute ("audioDeviceInChans"), 2);
    else
        channels.setRange (0, s_numInputsByDefault, true);

    return channels;
}

bool InputChoice::_carriesChoice (juce::AudioIODevice* device) const
{
    if (device == nullptr || JackAudioDevice::hasLostServer (device))
        return false;

    if (setup == nullptr)
        return true;

    if (! _isChosenInput (*device))
        return false;

    // Other types' channels are there when the device opens; a JACK source may register its
    // ports after its client has appeared.
    if (dynamic_cast<JackAudioDevice*> (device) == nullptr)
        return true;

    const auto asked = _channelsAskedFor();
    const auto active = device->getActiveInputChannels();

    for (int c = 0; c <= asked.getHighestBit(); ++c)
        if (asked[c] && ! active[c])
            return false;

    return true;
}

bool InputChoice::_awaitedChannelHasCome (juce::AudioIODevice& device) const
{
    if (dynamic_cast<JackAudioDevice*> (&device) == nullptr || ! _isChosenInput (device))
        return false;

    const auto asked = _channelsAskedFor();
    const auto active = device.getActiveInputChannels();
    const int numChannels = device.getInputChannelNames().size();

    for (int c = numChannelsAtOpen; c < numChannels; ++c)
        if (asked[c] && ! active[c])
            return true;

    return false;
}
