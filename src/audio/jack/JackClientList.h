#pragma once

#include "JackApi.h"

/** The list watch: the server's other clients with audio ports, and those ports, as the program's
    client last saw them, in the server's order. A client with audio output ports is a source of
    audio (an input device), one with audio input ports a destination (an output device). The
    program's own client is left out. Message thread. */
class JackClientList
{
public:
    /** Reads the lists anew through `handle` (none: all empty); true when they changed, also when
        only a listed client's ports did (a client registers its ports one at a time). */
    bool update (JackApi& api, jack_client_t* handle, const juce::String& ownName);
    void clear() { withOutputs.clear(); withInputs.clear(); ports.clear(); }

    const juce::StringArray& getClientsWithOutputs() const noexcept { return withOutputs; }
    const juce::StringArray& getClientsWithInputs() const noexcept { return withInputs; }
    /** The full names ("client:port") of those clients' audio output ports, then of their input
        ports. */
    const juce::StringArray& getPorts() const noexcept { return ports; }

    /** The short names ("in_1") of the named client's audio input ports, or output ports. */
    static juce::StringArray getPortNames (JackApi& api, jack_client_t* handle, const juce::String& clientName,
                                           bool inputPorts);

private:
    juce::StringArray withOutputs, withInputs, ports;
};
