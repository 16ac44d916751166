/*
 * Implements the processor shared by plug-in and stand-alone use: it checks the host's rate and
 * input layout, switches itself active or inactive with a message for the editor, and hands each
 * block's input channels, reordered by the channel mapping, to the meter device handler. The
 * mapping is held twice: channelMapping, the attribute saved and edited on the message thread, and
 * realtimeMapping, whose published snapshot the audio thread reads. ScopedChannelMappingWrite
 * batches writes so that one publish follows the outermost write. Handler notifications resume
 * routing once after a state restore and refresh the editor, and incoming MIDI remote commands set
 * a play state that the editor's buttons pick up later on the message thread.
 */
#include "UsbPluginAudioProcessor.h"

#include "ChannelMode.h"
#include "MeterRemoteCommand.h"
#include "i18n/PreferredLanguage.h"
#include "i18n/TranslationTable.h"
#include "gui/UsbPluginAudioProcessorEditor.h"
#include "lookandfeel/KestroLookAndFeel.h"
#include "settings/ProcessorStateBlock.h"

#include <algorithm>
#include <cstdlib>
#include <stdexcept>

namespace
{
/** The rates a plug-in host may run the processor at. */
const double m_sHostSampleRates[] = { 44100.0, 48000.0, 88200.0, 96000.0 };

const char* const m_sNotImplemented = "The method or operation is not implemented.";

// Reads an environment variable as UTF-8; an unset variable gives an empty String.
juce::String _environmentValue (const char* name)
{
    const char* value = std::getenv (name);
    return value != nullptr ? juce::String::fromUTF8 (value) : juce::String();
}

/** The language code of the current locale ("de" for de_DE.UTF-8): the locale the C library
    would take for messages, from LC_ALL, else LC_MESSAGES, else LANG. */
juce::String _localeLanguageCode()
{
    // The first value passed is left empty, so only the three environment variables decide; the
    // part before the first hyphen is kept, so a result like de-DE gives de.
    return PreferredLanguage::fromValues ({}, _environmentValue ("LC_ALL"), _environmentValue ("LC_MESSAGES"),
                                          _environmentValue ("LANG"))
               .upToFirstOccurrenceOf ("-", false, false);
}

juce::String _unsupportedRateText (double sampleRate)
{
    // The rate in kilohertz, formatted the way JUCE formats a double.
    const juce::String kiloHertz (sampleRate / 1000.0);

    // The German text goes through fromUTF8 because its literal holds UTF-8 byte escapes; any
    // other language gets the English text.
    if (_localeLanguageCode() == "de")
        return "Die Samplerate " + kiloHertz + juce::String::fromUTF8 (" kHz wird nicht unterst\xc3\xbctzt.");

    return "The samplerate " + kiloHertz + " kHz is not supported.";
}

// Gives a fixed number for each recognised host, tested in this order so the first match wins; an
// unrecognised host gives 0, and this file tests only the value 6 (_validateChannelConfig).
int _hostFamily (const juce::PluginHostType& host)
{
    if (host.isProTools())     return 1;
    if (host.isCubase())       return 4;
    if (host.isNuendo())       return 5;
    if (host.isWavelab())      return 6;
    if (host.isLogic())        return 7;
    if (host.isReaper())       return 11;
    if (host.isAbletonLive())  return 12;
    if (host.isPremiere())     return 13;
    if (host.isStudioOne())    return 14;
    return 0;
}

// Takes a message of at least six bytes with three fixed bytes at positions 0, 1 and 3; the size
// test runs first, so the read of byte 4 in handleIncomingMidiMessage stays inside the message.
bool _isMachineControlCommand (const juce::MidiMessage& message)
{
    const auto* bytes = message.getRawData();
    return message.getRawDataSize() >= 6 && bytes[0] == 0xf0 && bytes[1] == 0x7f && bytes[3] == 0x06;
}
} // namespace

// Mappings checked by ChannelMappingRules are written entry by entry into realtimeMapping, so both
// must have the same number of entries.
static_assert (ChannelMappingRules::numEntries == RealtimeChannelMapping::numEntries);

bool UsbPluginAudioProcessor::s_enableAutoUpdate = true;
KestroLookAndFeel* UsbPluginAudioProcessor::s_lookAndFeel = nullptr;
// Counts live processors: the first one installs the shared look-and-feel, and the last one
// removes and deletes it.
int UsbPluginAudioProcessor::s_instanceCounter = 0;

UsbPluginAudioProcessor::UsbPluginAudioProcessor (const AudioDeviceTypeFactory& deviceTypes,
                                                  std::shared_ptr<MidiPortProvider> midiPorts)
    : juce::AudioProcessor (BusesProperties()
                                .withInput ("Input", juce::AudioChannelSet::stereo(), true)
                                .withOutput ("Output", juce::AudioChannelSet::stereo(), true)),
      deviceHandler (this, deviceTypes, std::move (midiPorts)),
      delayedThreadStarter (deviceHandler)
{
    if (s_instanceCounter++ == 0)
    {
        s_lookAndFeel = new KestroLookAndFeel();
        juce::LookAndFeel::setDefaultLookAndFeel (s_lookAndFeel);
    }

    channelMapping.init (this, L"ChannelMapping", L"Input Routing");
    channelMapping.saveState();
    channelMapping.assign ({ 0, 1, 2, 3, 4, 5 }); // realtimeMapping starts as the same identity
    channelMapping.saveState();

    {
        // solvinConnected is guarded by its own read-write lock, the same one that
        // setStateInformation takes.
        const juce::ScopedWriteLock sl (solvinConnected.lock);
        solvinConnected.init (this, L"SolvinConnected", L"Solvin Connected");
        solvinConnected.value = false;
        solvinConnected.saveState();
    }

    TranslationTable::installForPreferredLanguage();
    // hostId is fixed here, at construction; _validateChannelConfig reads it.
    hostId = _hostFamily (juce::PluginHostType());

    // The processor hears the handler's state changes in changeListenerCallback, and its own 2 s
    // timer re-evaluates the handler's state in timerCallback.
    deviceHandler.addChangeListener (this);
    delayedThreadStarter.startTimer (1000);
    startTimer (2000);
}

UsbPluginAudioProcessor::~UsbPluginAudioProcessor()
{
    // Not under processorLock: editorBeingDeleted takes the framework's editor lock, which is
    // always taken before processorLock (see createEditor).
    if (auto* editor = getActiveEditor())
        editorBeingDeleted (editor);

    // Timers and the listener go before the handler's thread stops, so no callback reaches a
    // handler that is shutting down; stopThread(-1) waits with no time limit.
    stopTimer();
    delayedThreadStarter.stopTimer();
    deviceHandler.removeChangeListener (this);
    deviceHandler.stopThread (-1);

    if (--s_instanceCounter == 0)
    {
        // Nothing may still draw with the theme: the editor went before its processor.
        juce::LookAndFeel::setDefaultLookAndFeel (nullptr);
        delete s_lookAndFeel;
        s_lookAndFeel = nullptr;
    }
}

//==============================================================================
const juce::String UsbPluginAudioProcessor::getName() const { return "Kestro Vantrel Standalone"; }

void UsbPluginAudioProcessor::prepareToPlay (double sampleRate, int)
{
    // The rate has to equal one of the listed values exactly; any other rate deactivates the
    // processor and returns before the rate is stored or the handler is prepared.
    if (std::find (std::begin (m_sHostSampleRates), std::end (m_sHostSampleRates), sampleRate) == std::end (m_sHostSampleRates))
    {
        // The meter handler keeps the format it had; nothing reaches it while inactive.
        _setPluginActive (false, _unsupportedRateText (sampleRate), false);
        return;
    }

    inputSampleRate = (int) sampleRate;

    // A failed channel check leaves pluginActive as it was, but the handler is still prepared with
    // requiredInputChannels at the new rate.
    if (_validateChannelConfig())
        _setPluginActive (true, {}, false);

    deviceHandler.prepareForDevices ((unsigned long) requiredInputChannels, inputSampleRate);
}

void UsbPluginAudioProcessor::releaseResources() {}

void UsbPluginAudioProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    // The processor produces no MIDI (producesMidi is false), so whatever the host passed in is
    // dropped.
    midi.clear();

    // Channels past the inputs hold whatever the host left in them; those are not audio to pass.
    const int numInputs = juce::jmin (getTotalNumInputChannels(), buffer.getNumChannels());

    for (int channel = numInputs; channel < buffer.getNumChannels(); ++channel)
        buffer.clear (channel, 0, buffer.getNumSamples());

    // Only the first numInputs channels are handed on; the mapped overload reads at most six of
    // them.
    processBlock (buffer.getArrayOfReadPointers(), numInputs, buffer.getNumSamples());
}

void UsbPluginAudioProcessor::prepareToAnalyze (int)                                            { throw std::logic_error (m_sNotImplemented); }
void UsbPluginAudioProcessor::analyzeAudio (juce::AudioBuffer<float>&)                          { throw std::logic_error (m_sNotImplemented); }
void UsbPluginAudioProcessor::prepareToProcess (int)                                            { throw std::logic_error (m_sNotImplemented); }
void UsbPluginAudioProcessor::processAudio (juce::AudioBuffer<float>&, juce::AudioBuffer<float>&) { throw std::logic_error (m_sNotImplemented); }

double UsbPluginAudioProcessor::getTailLengthSeconds() const { return 0.0; }
bool UsbPluginAudioProcessor::acceptsMidi() const { return false; }
bool UsbPluginAudioProcessor::producesMidi() const { return false; }

juce::AudioProcessorEditor* UsbPluginAudioProcessor::createEditor()
{
    // createEditorIfNeeded calls this holding the framework's editor lock: that lock comes first.
    const juce::ScopedLock sl (processorLock);
    return new UsbPluginAudioProcessorEditor (*this);
}

bool UsbPluginAudioProcessor::hasEditor() const { return true; }
int UsbPluginAudioProcessor::getNumPrograms() { return 1; }
int UsbPluginAudioProcessor::getCurrentProgram() { return 0; }
void UsbPluginAudioProcessor::setCurrentProgram (int) {}
const juce::String UsbPluginAudioProcessor::getProgramName (int) { return {}; }
void UsbPluginAudioProcessor::changeProgramName (int, const juce::String&) {}

void UsbPluginAudioProcessor::getStateInformation (juce::MemoryBlock& destData)
{
    writeStateBlock (*this, destData);
}

void UsbPluginAudioProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    // The block is read into a stand-alone owner with the same keys: the reader may resize or
    // replace the list it loads, and the input audio thread reads channelMapping meanwhile.
    Data restored;
    IntListAttribute mapping;
    BoolAttribute connected;
    mapping.init (&restored, channelMapping.key, channelMapping.displayName);
    connected.init (&restored, solvinConnected.key, solvinConnected.displayName);

    {
        const juce::ScopedReadLock sl (solvinConnected.lock);
        connected.value = solvinConnected.value;   // a block without the element keeps it
    }

    // A block that cannot be read changes nothing: the mapping and the connected flag both keep
    // their values.
    if (! readStateBlock (restored, data, sizeInBytes))
        return;

    {
        // The write lock and the batch together turn all the restored entries into one publish for
        // the audio thread.
        const juce::ScopedWriteLock sl (channelMapping.lock);
        const ScopedChannelMappingWrite batch (*this);
        // Each entry is checked against the host's input count: an entry that names an input at or
        // beyond that count, or beyond six, is skipped and keeps its old value.
        const int numInputs = _getNumInputChannels();

        for (size_t i = 0; i < std::min (mapping.size(), channelMapping.size()); ++i)
            setChannelMappingEntry (i, mapping[i], numInputs);

        channelMapping.saveState();
    }

    {
        const juce::ScopedWriteLock sl (solvinConnected.lock);
        solvinConnected.value = connected.value;
        solvinConnected.saveState();
    }

    // The next handler notification switches routing on if the handler is then ready with routing
    // enabled, and clears the flag either way.
    restoreRouting = connected.value;
}

int UsbPluginAudioProcessor::getNumParameters()                                  { return 0; }
const juce::String UsbPluginAudioProcessor::getParameterName (int)               { return {}; }
const juce::String UsbPluginAudioProcessor::getParameterText (int)               { return {}; }
float UsbPluginAudioProcessor::getParameter (int)                                { return 0.0f; }
void UsbPluginAudioProcessor::setParameter (int, float)                          {}
const juce::String UsbPluginAudioProcessor::getInputChannelName (int channelIndex) const  { return juce::String (channelIndex + 1); }
const juce::String UsbPluginAudioProcessor::getOutputChannelName (int channelIndex) const { return juce::String (channelIndex + 1); }
bool UsbPluginAudioProcessor::isInputChannelStereoPair (int) const               { return true; }
bool UsbPluginAudioProcessor::isOutputChannelStereoPair (int) const              { return true; }
bool UsbPluginAudioProcessor::silenceInProducesSilenceOut() const                { return true; }

// Runs on the audio thread for each block, reached from the host path above or from the
// stand-alone input callback.
void UsbPluginAudioProcessor::processBlock (const float* const* inputs, int numChannels, int numSamples) noexcept
{
    if (! pluginActive)
        return;

    // Logical channel i plays input channel mapping[i]. One snapshot for the whole block: every
    // entry comes from the same published mapping.
    const float* mapped[RealtimeChannelMapping::numEntries] = {};
    // At most six channels are passed: an eight-channel block passes only its first six, mapped.
    const int numMapped = juce::jmin (numChannels, RealtimeChannelMapping::numEntries);
    const auto mapping = realtimeMapping.snapshot();

    // A mapping that does not name each of this block's channels once (one written for another
    // device, before the notification that fits it to this one) plays the channels unmapped.
    const bool usable = mapping.isPermutationOfFirst (numMapped);

    // For a stereo block, usable means the two entries read name inputs 0 and 1 once each; {1,0}
    // swaps the pair, while any other pair plays input i on logical channel i.
    for (int i = 0; i < numMapped; ++i)
        mapped[i] = inputs[usable ? mapping[i] : i];

    deviceHandler.processAudio (mapped, numMapped, numSamples);
}

// Returns false and changes nothing when the index is past either mapping or the input lies
// outside 0 to min(numActiveInputs, 6) minus 1; with 2 active inputs, only 0 and 1 are taken.
bool UsbPluginAudioProcessor::setChannelMappingEntry (size_t index, int inputChannel, int numActiveInputs)
{
    if (index >= (size_t) RealtimeChannelMapping::numEntries || index >= channelMapping.size()
        || ! juce::isPositiveAndBelow (inputChannel, juce::jmin (numActiveInputs, RealtimeChannelMapping::numEntries)))
        return false;

    channelMapping[index] = inputChannel;
    realtimeMapping.set ((int) index, inputChannel);

    // Inside a ScopedChannelMappingWrite the realtime entry is only staged, and the outermost
    // scope publishes every staged entry at once.
    if (channelMappingWriteDepth == 0)
        realtimeMapping.publish();

    return true;
}

bool UsbPluginAudioProcessor::setChannelMapping (const std::vector<int32_t>& entries, int numActiveInputs)
{
    // The whole list is checked before any write, so a list that does not suit the inputs leaves
    // every entry as it was.
    if (channelMapping.size() != entries.size() || ! ChannelMappingRules::suitsInputs (entries, numActiveInputs))
        return false;

    const ScopedChannelMappingWrite batch (*this);

    // The limit of six is enough here, because suitsInputs has already judged the entries against
    // numActiveInputs.
    for (size_t i = 0; i < entries.size(); ++i)
        setChannelMappingEntry (i, entries[i], RealtimeChannelMapping::numEntries);

    return true;
}

bool UsbPluginAudioProcessor::swapChannelMappingEntries (size_t index, int inputChannel, int numActiveInputs)
{
    // The rules build the mapping that results from choosing inputChannel at index, or nothing
    // when that choice is not allowed; the whole result is then written in one batch.
    const auto chosen = ChannelMappingRules::withChoice ({ channelMapping.begin(), channelMapping.end() }, index,
                                                         inputChannel, numActiveInputs);
    // The active count is clamped to 0..6 before the check, so 8 active inputs are judged as 6.
    return chosen.has_value() && setChannelMapping (*chosen, juce::jlimit (0, RealtimeChannelMapping::numEntries, numActiveInputs));
}

void UsbPluginAudioProcessor::resetChannelMapping (int numActiveInputs)
{
    // The rules derive an identity start for the active inputs from the current mapping; a result
    // that fails setChannelMapping's check leaves the mapping unchanged.
    setChannelMapping (ChannelMappingRules::withIdentityPrefix ({ channelMapping.begin(), channelMapping.end() }, numActiveInputs),
                       numActiveInputs);
}

// Scopes nest: each one raises the depth, and only the one that brings it back to zero publishes,
// so writes made in nested batches reach the audio thread together.
UsbPluginAudioProcessor::ScopedChannelMappingWrite::ScopedChannelMappingWrite (UsbPluginAudioProcessor& processorToUse) noexcept
    : processor (processorToUse)
{
    ++processor.channelMappingWriteDepth;
}

UsbPluginAudioProcessor::ScopedChannelMappingWrite::~ScopedChannelMappingWrite()
{
    if (--processor.channelMappingWriteDepth == 0)
        processor.realtimeMapping.publish();
}

// Lists the logical channel numbers the current channel mode occupies; no mode gives none, and
// Mono or an unlisted mode gives a single channel.
std::vector<int> UsbPluginAudioProcessor::getLogicalChannelsUnmapped() const
{
    switch (channelMode)
    {
        case ChannelMode::None:              return {};
        case ChannelMode::Stereo:            return { 0, 1 };
        case ChannelMode::Lcrs:              return { 0, 1, 2, 3 };
        case ChannelMode::FivePointZero:     return { 0, 1, 2, 5, 6 };
        case ChannelMode::FivePointOne:      return { 0, 1, 2, 4, 5, 6 };
        case ChannelMode::SevenPointOneSdds: return { 0, 1, 2, 4, 5, 6, 7, 8 };
        case ChannelMode::SevenPointOne:     return { 0, 1, 2, 4, 9, 10, 36, 37 };
        case ChannelMode::Mono:
        default:                             return { 11 };
    }
}

//==============================================================================
void UsbPluginAudioProcessor::timerCallback()
{
    // Under the handler's state lock, so this check never overlaps other work that takes the same
    // lock.
    const juce::ScopedLock sl (deviceHandler.stateLock);
    deviceHandler._updateDeviceState (true);
}

void UsbPluginAudioProcessor::changeListenerCallback (juce::ChangeBroadcaster* source)
{
    // StandaloneProcessor handles its input device manager itself and passes other sources here;
    // only the handler's notifications count.
    if (source != &deviceHandler)
        return;

    auto* editor = dynamic_cast<UsbPluginAudioProcessorEditor*> (getActiveEditor());

    // The flag is used on the first handler notification after a restore, so routing resumes only
    // if the handler is ready with routing enabled at that moment.
    if (restoreRouting)
    {
        if (deviceHandler.deviceState == DeviceState::DeviceReady && deviceHandler.routingEnabled)
        {
            deviceHandler.requestedState = DeviceState::Routing;
            deviceHandler.notify();
        }

        restoreRouting = false;
    }

    if (editor != nullptr)
        editor->updateSolvinState();
}

void UsbPluginAudioProcessor::handleIncomingMidiMessage (juce::MidiInput*, const juce::MidiMessage& message)
{
    if (! _isMachineControlCommand (message))
        return;

    // Byte 4 holds the command; only the first two remote commands change the play state, and any
    // other leaves it as it was while still refreshing the buttons.
    const auto command = message.getRawData()[4];

    if (command == MeterRemoteCommand::m_sRemoteCommands[0].command)
        remotePlaying = true;
    else if (command == MeterRemoteCommand::m_sRemoteCommands[1].command)
        remotePlaying = false;

    // Components belong to the message thread. The processor is reached there through a weak
    // reference (its observer part, referenced since construction), so a processor destroyed
    // before delivery is passed over; the buttons follow the latest state.
    juce::WeakReference<AttributeObserver> self (this);

    juce::MessageManager::callAsync ([self]
    {
        auto* processor = dynamic_cast<UsbPluginAudioProcessor*> (self.get());
        if (processor == nullptr)
            return;

        if (auto* editor = dynamic_cast<UsbPluginAudioProcessorEditor*> (processor->getActiveEditor()))
        {
            // remotePlaying is read when the queued call runs, so several queued calls all show
            // the latest state.
            const bool playing = processor->remotePlaying;
            editor->startButton.setEnabled (! playing);
            editor->stopButton.setEnabled (playing);
        }
    });
}

bool UsbPluginAudioProcessor::_validateChannelConfig()
{
    // Host family 6 through the VST wrapper is taken to offer six inputs, whatever its buses say.
    const bool sixInputHost = hostId == 6 && wrapperType == wrapperType_VST;
    // A stereo host gives 2 available inputs, except host family 6 under the VST wrapper, which
    // gives 6.
    availableInputChannels = sixInputHost ? 6 : (size_t) juce::jmax (0, _getNumInputChannels());

    // Once a mode has been chosen, the check only asks whether enough inputs are available.
    if (channelModeChosen)
        return availableInputChannels >= requiredInputChannels;

    // Otherwise the mode follows the host's input count: 1, 2 or 6 inputs each pick a mode, and
    // any other count fails and leaves the mode unchanged.
    const int numInputs = _getNumInputChannels();
    requiredInputChannels = (size_t) juce::jmax (0, numInputs);

    switch (numInputs)
    {
        case 1:  channelMode = ChannelMode::Mono; break;
        case 2:  channelMode = ChannelMode::Stereo; break;
        case 6:  channelMode = ChannelMode::FivePointOne; break;
        default: return false;
    }

    // Host family 6 under VST fails even with a fitting count, so prepareToPlay leaves the active
    // state as it was.
    return ! sixInputHost;
}

int UsbPluginAudioProcessor::_getNumInputChannels()
{
    return getTotalNumInputChannels();
}

// The third parameter is ignored. The editor hears of activation only when the processor was
// inactive before, while every deactivation is posted with its text, repeats included.
void UsbPluginAudioProcessor::_setPluginActive (bool active, const juce::String& text, bool)
{
    auto* editor = dynamic_cast<UsbPluginAudioProcessorEditor*> (getActiveEditor());

    if (active)
    {
        inactiveText.clear();

        if (editor != nullptr && ! pluginActive)
            editor->postInactiveState (false, {});
    }
    else
    {
        inactiveText = text;

        if (editor != nullptr)
            editor->postInactiveState (true, text);
    }

    // Set last, because the activation branch above tests the old value.
    pluginActive = active;
}

// Does nothing while no editor is open.
void UsbPluginAudioProcessor::_postRoutingUpdateToEditor()
{
    if (auto* editor = dynamic_cast<UsbPluginAudioProcessorEditor*> (getActiveEditor()))
        editor->postRoutingUpdate();
}
