/*
 * Reads the server's audio ports through a client handle, sorting the other clients by whether
 * they have output or input ports and keeping their full port names, and lists one client's short
 * port names.
 */
#include "JackClientList.h"

namespace
{
juce::String clientOf (const juce::String& portName)
{
    // "system:playback_1" gives "system"; a name with no ":" comes back whole.
    return portName.upToFirstOccurrenceOf (":", false, false);
}
} // namespace

bool JackClientList::update (JackApi& api, jack_client_t* handle, const juce::String& ownName)
{
    juce::StringArray newPorts, outputs, inputs;

    const auto read = [&] (unsigned long flags, juce::StringArray& clients)
    {
        if (handle == nullptr)
            return;

        for (auto& port : api.getAudioPorts (handle, flags))
        {
            // The program's own ports are skipped, so it never lists itself.
            if (const auto client = clientOf (port); client != ownName)
            {
                clients.addIfNotAlreadyThere (client);
                newPorts.add (port);
            }
        }
    };

    // Output ports are read first, so `ports` holds them ahead of the input ports.
    read (JackPortIsOutput, outputs);
    read (JackPortIsInput, inputs);

    // Comparing `ports` too reports a listed client that only gained a port.
    if (newPorts == ports && outputs == withOutputs && inputs == withInputs)
        return false;

    ports = std::move (newPorts);
    withOutputs = std::move (outputs);
    withInputs = std::move (inputs);
    return true;
}

juce::StringArray JackClientList::getPortNames (JackApi& api, jack_client_t* handle, const juce::String& clientName,
                                                bool inputPorts)
{
    juce::StringArray names;

    if (handle == nullptr || clientName.isEmpty())
        return names;

    for (auto& port : api.getAudioPorts (handle, inputPorts ? JackPortIsInput : JackPortIsOutput))
        if (clientOf (port) == clientName)
            names.add (port.fromFirstOccurrenceOf (":", false, false));

    return names;
}
