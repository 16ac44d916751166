/*
 * Simulates a JACK server for tests behind the JackApi calls. Clients and ports live in owning
 * vectors that are never shrunk, and the handles given to the program are the addresses of those
 * Client and Port objects, so each API call casts the handle back and checks it with _use against
 * the closed flag and the server's generation. Registrations, connections and sample-rate changes
 * push lambdas onto pending, and these run only when the test calls deliverNotifications. runCycle
 * fills buffers, mixes into the program's inputs, calls the process callbacks, then mixes into the
 * other clients' inputs. stop bumps generation so every existing client counts as dead.
 */
#include "FakeJackServer.h"

#include <algorithm>
#include <cerrno>
#include <chrono>

// Joins any loss-reporting threads that stop() started, because destroying a joinable std::thread
// calls std::terminate; those threads hold this and a raw Client pointer, so they must end before
// the vectors are destroyed.
FakeJackServer::~FakeJackServer()
{
    for (auto& client : clients)
        if (client->lossReporter.joinable())
            client->lossReporter.join();
}

void FakeJackServer::addClient (const std::string& name, int numInputs, int numOutputs, const std::string& outputPrefix,
                                bool activate)
{
    // The registration notice is queued before addPorts queues its port notice, so
    // deliverNotifications runs them in that order. A second addClient with a name that is still
    // live adds another client of the same name, and addPorts then gives ports to both.
    _addClient (name, false).active = activate;
    _notifyRegistration();
    addPorts (name, numInputs, numOutputs, outputPrefix);
}

void FakeJackServer::activateClient (const std::string& name)
{
    // Only the test's own clients of the live server are activated here; the program's clients go
    // through activate().
    for (auto& client : clients)
        if (client->name == name && ! client->ofTheProgram && _isAlive (*client))
            client->active = true;
}

void FakeJackServer::addPorts (const std::string& clientName, int numInputs, int numOutputs, const std::string& outputPrefix)
{
    for (auto& client : clients)
    {
        if (client->name != clientName || client->ofTheProgram || ! _isAlive (*client))
            continue;

        // Counts the existing ports whose flags equal these exactly, so numbering carries on from
        // them: a client with in_1 and in_2 gets in_3 next.
        const auto count = [&] (unsigned long flags)
        {
            return std::count_if (client->ports.begin(), client->ports.end(), [flags] (Port* p) { return p->flags == flags; });
        };
        const auto firstInput = count (JackPortIsInput), firstOutput = count (JackPortIsOutput);

        for (auto i = firstInput; i < firstInput + numInputs; ++i)
            _addPort (*client, "in_" + std::to_string (i + 1), JackPortIsInput);

        for (auto i = firstOutput; i < firstOutput + numOutputs; ++i)
            _addPort (*client, outputPrefix + std::to_string (i + 1), JackPortIsOutput).level = 0.125f * (float) (i + 1);

        // One port-registration notice is queued per matching client on each call, however many
        // ports were added, even when both counts are zero.
        _notifyPortRegistration();
    }
}

void FakeJackServer::removeClient (const std::string& name)
{
    // This also removes the program's clients. _removeClient makes a client dead but leaves closed
    // false, so the program must still close it.
    for (auto& client : clients)
        if (client->name == name && _isAlive (*client))
            _removeClient (*client);
}

void FakeJackServer::stop()
{
    // Connections and queued notices are dropped before anyone is told, so no notice from the old
    // server is delivered afterwards.
    connections.clear();
    reportedConnections.clear();
    pending.clear();

    for (auto& client : clients)
    {
        // Only the program's live clients hear of the loss; the test's clients simply fail
        // _isAlive once generation changes below.
        if (! client->ofTheProgram || ! _isAlive (*client))
            continue;

        // Without threads, the callback runs here on the caller's thread while running is still
        // true, so the client still passes _use inside the callback. With threads, the callback
        // may find the server already dead.
        if (! reportLossFromThreads)
        {
            _tellLoss (*client);
            continue;
        }

        // A thread left from an earlier stop is joined first, because assigning to a joinable
        // std::thread terminates.
        if (client->lossReporter.joinable())
            client->lossReporter.join();

        // This flag stays false for the thread's whole life, including the 50 ms after the
        // callback returns; _close records a violation if it finds it false.
        client->lossReporterEnded = false;
        client->lossReporter = std::thread ([this, c = client.get()]
        {
            _tellLoss (*c);
            std::this_thread::sleep_for (std::chrono::milliseconds (50));
            c->lossReporterEnded = true;
        });
    }

    // generation moves on only after the loop. From then on, every client made so far fails
    // _isAlive, even after start().
    running = false;
    ++generation;
}

// Uses the info shutdown callback, with a failure status and a reason, unless
// reportLossWithoutReason is set or it is unset. Otherwise it falls back to the plain callback,
// and a client with neither callback hears nothing.
void FakeJackServer::_tellLoss (Client& client)
{
    // libjack calls one of the two; PipeWire's only the plain one.
    if (client.shutdown != nullptr && ! reportLossWithoutReason)
        client.shutdown (JackStatus (JackFailure | JackServerError), "server gone", client.shutdownArg);
    else if (client.plainShutdown != nullptr)
        client.plainShutdown (client.plainShutdownArg);
}

void FakeJackServer::setSampleRate (jack_nframes_t newSampleRate)
{
    // getSampleRate returns the new rate at once. The callback fires only at the next
    // deliverNotifications and reads sampleRate then, so two changes before a delivery report the
    // later rate twice.
    sampleRate = newSampleRate;

    pending.push_back ([this]
    {
        for (auto& client : clients)
            if (client->ofTheProgram && _isAlive (*client) && client->active && client->sampleRate != nullptr)
                client->sampleRate (sampleRate, client->sampleRateArg);
    });
}

void FakeJackServer::start()
{
    // Clients from before stop keep their old generation and stay dead; only clients opened from
    // now on are alive.
    running = true;
}

void FakeJackServer::deliverNotifications()
{
    // A notification may queue others.
    while (! pending.empty())
    {
        // The queue is moved out before it runs, so a notice that queues others appends to a fresh
        // pending rather than to the vector being iterated. The loop repeats until a round queues
        // nothing.
        auto due = std::move (pending);
        pending.clear();

        for (auto& notify : due)
            notify();
    }
}

void FakeJackServer::runCycle (int numFrames)
{
    // A stopped server runs no cycle, so every buffer keeps what the last cycle left.
    if (! running)
        return;

    // The program's output ports keep what was last written into them, as a real server's do.
    for (auto& port : ports)
    {
        // The program's outputs are only resized, so what the program wrote stays and any new
        // frames are zero. Every other buffer is zeroed to numFrames.
        const bool programOutput = (port->flags & JackPortIsOutput) != 0 && port->owner->ofTheProgram;

        if (programOutput)
            port->buffer.resize ((size_t) numFrames, 0.0f);
        else
            port->buffer.assign ((size_t) numFrames, 0.0f);

        // Other programs' outputs get a ramp: at level 0.25, sample 0 is 0.25 and sample 1 is 0.25
        // + 1/65536.
        if ((port->flags & JackPortIsOutput) != 0 && ! port->owner->ofTheProgram)
            for (size_t i = 0; i < port->buffer.size(); ++i)
                port->buffer[i] = port->level + (float) i / 65536.0f;
    }

    // Taken now: the test may end the server while the cycle stands inside the program.
    const auto linked = connections;
    // Callbacks are chosen before any of them runs. Only the program's clients that are alive,
    // active and have a process callback are chosen.
    std::vector<Client*> due;

    for (auto& client : clients)
        if (client->ofTheProgram && _isAlive (*client) && client->active && client->process != nullptr)
            due.push_back (client.get());

    // The program's inputs first, then its process callbacks, then what reaches the others' inputs.
    const auto mixInto = [&linked] (bool intoTheProgram)
    {
        // Adds each source into its destination over the shorter of the two buffers, so an input
        // fed by two outputs holds their sum. Because the second pass runs after process, the
        // program's outputs carry what it wrote in this cycle.
        for (auto& [source, destination] : linked)
            if (destination->owner->ofTheProgram == intoTheProgram)
                for (size_t i = 0; i < destination->buffer.size() && i < source->buffer.size(); ++i)
                    destination->buffer[i] += source->buffer[i];
    };

    mixInto (true);

    for (auto* client : due)
        client->process ((jack_nframes_t) numFrames, client->processArg);

    mixInto (false);
}

void FakeJackServer::pauseNextCycle()
{
    // The event is reset first so a resume left from an earlier pause does not let this one
    // through. pauseCycle is set last, after the flag it reports on has been cleared.
    cycleResumed.reset();
    releasedInsidePausedCycle = false;
    pauseCycle = true;
}

float FakeJackServer::lastSampleAt (const std::string& portName) const
{
    auto* port = _findPort (portName);
    // Returns 0 for a port that is unknown, unregistered or on a dead client, and for a buffer
    // that no cycle has filled yet.
    return port != nullptr && ! port->buffer.empty() ? port->buffer[0] : 0.0f;
}

std::vector<float> FakeJackServer::lastBlockAt (const std::string& portName) const
{
    auto* port = _findPort (portName);
    // Returns an empty vector for a port that is unknown, unregistered or on a dead client.
    return port != nullptr ? port->buffer : std::vector<float>();
}

std::vector<std::string> FakeJackServer::getOpenClientsOfTheProgram() const
{
    std::vector<std::string> names;

    // Includes clients of a dead server and clients removed by removeClient, as long as the
    // program has not closed them.
    for (auto& client : clients)
        if (client->ofTheProgram && ! client->closed)
            names.push_back (client->name);

    return names;
}

std::vector<std::string> FakeJackServer::getPortsOfTheProgram (bool connectedOnly) const
{
    std::vector<std::string> names;

    for (auto& port : ports)
    {
        // A port counts as connected when it is either end of any current connection, whether or
        // not that connection has been reported.
        const bool connected = std::any_of (connections.begin(), connections.end(), [&] (const Connection& c)
        {
            return c.first == port.get() || c.second == port.get();
        });

        if (port->registered && port->owner->ofTheProgram && _isAlive (*port->owner) && (connected || ! connectedOnly))
            names.push_back (port->name);
    }

    return names;
}

//==============================================================================
jack_client_t* FakeJackServer::clientOpen (const char* name, jack_status_t* status)
{
    // Any of the program's clients still open from an earlier generation is recorded, even if this
    // open then fails. Removed clients carry generation -1, so they count too.
    for (auto& client : clients)
        if (client->ofTheProgram && ! client->closed && client->generation != generation)
            violations.push_back ("a client opened while " + client->name + " of a dead server was still open");

    // On a stopped server the open fails with JackServerFailed and no client is made.
    if (! running)
    {
        *status = JackStatus (JackFailure | JackServerFailed);
        return nullptr;
    }

    std::string unique = name;

    // A clash with a live client adds "-0" and a count to the requested name: with "app" and
    // "app-01" live, the result is "app-02". Names of dead clients can be reused.
    for (int n = 1; std::any_of (clients.begin(), clients.end(), [&] (auto& c) { return c->name == unique && _isAlive (*c); }); ++n)
        unique = std::string (name) + "-0" + std::to_string (n);

    *status = JackStatus (0);
    auto& client = _addClient (unique, true);
    _notifyRegistration();
    // The handle is the Client's address; it stays valid until the fake is destroyed because
    // clients is never shrunk.
    return reinterpret_cast<jack_client_t*> (&client);
}

int FakeJackServer::clientClose (jack_client_t* handle)
{
    // The count rises before any wait, so isCloseUnderway shows a close that is held by
    // closesBlock.
    ++closesUnderway;
    const auto result = [this, handle]
    {
        // Waits up to 10 s. closesReleased is a manual-reset event, so one releaseCloses also lets
        // every later close through.
        if (closesBlock.load())
            closesReleased.wait (10000);

        return _close (handle);
    }();
    --closesUnderway;
    return result;
}

int FakeJackServer::_close (jack_client_t* handle)
{
    auto* client = reinterpret_cast<Client*> (handle);

    // A second close returns -1 and changes nothing else.
    if (client->closed)
    {
        violations.push_back ("a second close of " + client->name);
        return -1;
    }

    // This is only recorded; the close still goes on.
    if (! client->lossReporterEnded.load())
        violations.push_back ("a close of " + client->name + " while the thread that reported the server's end still ran");

    // A client of a dead server is only marked closed. On a live server, its connections are
    // undone and its ports unregistered first.
    if (_isAlive (*client))
        _removeClient (*client);

    client->closed = true;
    return 0;
}

const char* FakeJackServer::getClientName (jack_client_t* handle)
{
    auto* client = _use (handle, "getClientName");
    // Returns an empty string, never null, when _use refuses the handle.
    return client != nullptr ? client->name.c_str() : "";
}

int FakeJackServer::activate (jack_client_t* handle)
{
    auto* client = _use (handle, "activate");

    // activateFails is checked after _use, so a dead handle still records its violation.
    if (client == nullptr || activateFails)
        return -1;

    client->active = true;
    return 0;
}

int FakeJackServer::deactivate (jack_client_t* handle)
{
    auto* client = _use (handle, "deactivate");

    if (client == nullptr)
        return -1;

    // Undoes every connection of the client's ports and queues a disconnect notice for each; the
    // ports stay registered.
    for (auto* port : client->ports)
        _disconnect (*port);

    client->active = false;
    return 0;
}

jack_nframes_t FakeJackServer::getSampleRate (jack_client_t* handle)
{
    // Reads the server-wide rate.
    return _use (handle, "getSampleRate") != nullptr ? sampleRate : 0;
}

jack_nframes_t FakeJackServer::getBufferSize (jack_client_t* handle)
{
    return _use (handle, "getBufferSize") != nullptr ? bufferSize : 0;
}

void FakeJackServer::onInfoShutdown (jack_client_t* handle, JackInfoShutdownCallback callback, void* arg)
{
    if (auto* client = _use (handle, "onInfoShutdown"))
    {
        // Only stored; _tellLoss decides which of the two shutdown callbacks is called.
        client->shutdown = callback;
        client->shutdownArg = arg;
    }
}

void FakeJackServer::onShutdown (jack_client_t* handle, JackShutdownCallback callback, void* arg)
{
    if (auto* client = _use (handle, "onShutdown"))
    {
        client->plainShutdown = callback;
        client->plainShutdownArg = arg;
    }
}

int FakeJackServer::setSampleRateCallback (jack_client_t* handle, JackSampleRateCallback callback, void* arg)
{
    auto* client = _use (handle, "setSampleRateCallback");

    if (client == nullptr)
        return -1;

    client->sampleRate = callback;
    client->sampleRateArg = arg;
    return 0;
}

int FakeJackServer::setProcessCallback (jack_client_t* handle, JackProcessCallback callback, void* arg)
{
    auto* client = _use (handle, "setProcessCallback");

    if (client == nullptr)
        return -1;

    client->process = callback;
    client->processArg = arg;
    return 0;
}

// The xrun callback is accepted but not stored, so no xrun is ever reported.
int FakeJackServer::setXrunCallback (jack_client_t* handle, JackXRunCallback, void*)
{
    return _use (handle, "setXrunCallback") != nullptr ? 0 : -1;
}

int FakeJackServer::setPortConnectCallback (jack_client_t* handle, JackPortConnectCallback callback, void* arg)
{
    auto* client = _use (handle, "setPortConnectCallback");

    if (client == nullptr)
        return -1;

    client->portConnect = callback;
    client->portConnectArg = arg;
    return 0;
}

int FakeJackServer::setClientRegistrationCallback (jack_client_t* handle, JackClientRegistrationCallback callback, void* arg)
{
    auto* client = _use (handle, "setClientRegistrationCallback");

    if (client == nullptr)
        return -1;

    client->clientRegistration = callback;
    client->clientRegistrationArg = arg;
    return 0;
}

int FakeJackServer::setPortRegistrationCallback (jack_client_t* handle, JackPortRegistrationCallback callback, void* arg)
{
    auto* client = _use (handle, "setPortRegistrationCallback");

    if (client == nullptr)
        return -1;

    client->portRegistration = callback;
    client->portRegistrationArg = arg;
    return 0;
}

jack_port_t* FakeJackServer::portRegister (jack_client_t* handle, const char* shortName, unsigned long flags)
{
    auto* client = _use (handle, "portRegister");

    // Refuses a short name that the client already has on a live, registered port; the full name
    // is "client:short".
    if (client == nullptr || _findPort (client->name + ":" + shortName) != nullptr)
        return nullptr;

    auto& port = _addPort (*client, shortName, flags);
    _notifyRegistration();
    return reinterpret_cast<jack_port_t*> (&port);
}

int FakeJackServer::portDisconnect (jack_client_t* handle, jack_port_t* portHandle)
{
    auto* port = _use (portHandle, "portDisconnect");

    // Only the port's owner may disconnect it. releases is counted before the disconnect, so a
    // paused portGetBuffer sees the change.
    if (_use (handle, "portDisconnect") == nullptr || port == nullptr || port->owner != reinterpret_cast<Client*> (handle))
        return -1;

    ++port->releases;
    _disconnect (*port);
    return 0;
}

juce::StringArray FakeJackServer::getAudioPorts (jack_client_t* handle, unsigned long flags)
{
    juce::StringArray names;

    if (_use (handle, "getAudioPorts") == nullptr)
        return names;

    for (auto& port : ports)
        if (port->registered && _isAlive (*port->owner) && (port->flags & flags) == flags)
            names.add (port->name);

    return names;
}

const char* FakeJackServer::portName (const jack_port_t* handle)
{
    auto* port = _use (handle, "portName");
    return port != nullptr ? port->name.c_str() : "";
}

int FakeJackServer::portConnected (const jack_port_t* handle)
{
    auto* port = _use (handle, "portConnected");
    // With reportConnectionsLate, a connection counts only once the notice queued by connect has
    // been delivered, and a broken one stops counting only once its own notice is delivered.
    const auto& counted = reportConnectionsLate ? reportedConnections : connections;

    return port == nullptr ? 0 : (int) std::count_if (counted.begin(), counted.end(), [port] (const Connection& c)
    {
        return c.first == port || c.second == port;
    });
}

int FakeJackServer::connect (jack_client_t* handle, const char* sourcePort, const char* destinationPort)
{
    if (_use (handle, "connect") == nullptr)
        return -1;

    auto* source = _findPort (sourcePort);
    auto* destination = _findPort (destinationPort);

    // The source must be an output and the destination an input, both found by full name on the
    // live server.
    if (source == nullptr || destination == nullptr || (source->flags & JackPortIsOutput) == 0
        || (destination->flags & JackPortIsInput) == 0)
        return -1;

    // As jackd: ports of a client that is not active yet cannot be connected.
    if (! source->owner->active || ! destination->owner->active)
        return -1;

    // A connection that is already present answers EEXIST and queues no notice.
    if (! connections.insert ({ source, destination }).second)
        return EEXIST;

    _notifyConnection ({ source, destination }, true);
    // With connectAnswersExist, a new connection is still made and notified but answers EEXIST.
    return connectAnswersExist ? EEXIST : 0;
}

jack_nframes_t FakeJackServer::portLatency (jack_port_t* handle, jack_latency_callback_mode_t)
{
    _use (handle, "portLatency");
    return 0;
}

void* FakeJackServer::portGetBuffer (jack_port_t* handle, jack_nframes_t)
{
    auto* port = reinterpret_cast<Port*> (handle);

    // exchange lets only the first buffer request after pauseNextCycle stop. releases is read
    // before signalling, so a disconnect made while paused shows as a change. There is no liveness
    // check here, so a cycle inside the program keeps getting buffers after stop.
    if (pauseCycle.exchange (false))
    {
        const auto releasesBefore = port->releases.load();
        cyclePaused.signal();
        cycleResumed.wait (10000);

        if (port->releases.load() != releasesBefore)
            releasedInsidePausedCycle = true;
    }

    // Points into the vector that runCycle sized; the requested frame count is not used.
    return port->buffer.data();
}

//==============================================================================
FakeJackServer::Client* FakeJackServer::_use (jack_client_t* handle, const char* call)
{
    // closed is checked before liveness, so a closed client's violation names the closure. Either
    // case records the call's name and returns null.
    auto* client = reinterpret_cast<Client*> (handle);

    if (client->closed)
        violations.push_back (std::string (call) + " on " + client->name + ", which is closed");
    else if (! _isAlive (*client))
        violations.push_back (std::string (call) + " on " + client->name + ", whose server has gone");
    else
        return client;

    return nullptr;
}

FakeJackServer::Port* FakeJackServer::_use (const jack_port_t* handle, const char* call)
{
    // A port passes or fails on its owner's state, and any violation names the owner.
    auto* port = reinterpret_cast<Port*> (const_cast<jack_port_t*> (handle));
    return _use (reinterpret_cast<jack_client_t*> (port->owner), call) != nullptr ? port : nullptr;
}

bool FakeJackServer::_isAlive (const Client& client) const
{
    // The -1 set by _removeClient never equals the server's generation, which only counts up from
    // 0.
    return running && ! client.closed && client.generation == generation;
}

FakeJackServer::Client& FakeJackServer::_addClient (const std::string& name, bool ofTheProgram)
{
    // unique_ptr keeps each Client at a fixed address as the vector grows, and the handles depend
    // on that.
    clients.push_back (std::make_unique<Client>());
    auto& client = *clients.back();
    client.name = name;
    client.ofTheProgram = ofTheProgram;
    client.generation = generation;
    return client;
}

FakeJackServer::Port& FakeJackServer::_addPort (Client& client, const std::string& shortName, unsigned long flags)
{
    ports.push_back (std::make_unique<Port>());
    auto& port = *ports.back();
    port.name = client.name + ":" + shortName;
    port.owner = &client;
    port.flags = flags;
    client.ports.push_back (&port);
    return port;
}

FakeJackServer::Port* FakeJackServer::_findPort (const std::string& name) const
{
    // The first match wins. Dead or unregistered ports are skipped, so a later client can reuse a
    // name.
    for (auto& port : ports)
        if (port->registered && _isAlive (*port->owner) && port->name == name)
            return port.get();

    return nullptr;
}

void FakeJackServer::_disconnect (const Port& port)
{
    // erase returns the next iterator, which keeps the loop valid. The notice takes the connection
    // by value, so it outlives the erase.
    for (auto it = connections.begin(); it != connections.end();)
    {
        if (it->first == &port || it->second == &port)
        {
            _notifyConnection (*it, false);
            it = connections.erase (it);
        }
        else
        {
            ++it;
        }
    }
}

void FakeJackServer::_removeClient (Client& client)
{
    // The ports stay in the owning vector, unregistered, so old handles still point at live
    // objects.
    for (auto* port : client.ports)
    {
        _disconnect (*port);
        port->registered = false;
    }

    client.active = false;
    // -1 makes the client dead at once, while running stays true.
    client.generation = -1;
    _notifyRegistration();
}

void FakeJackServer::_notifyPortRegistration()
{
    pending.push_back ([this]
    {
        for (auto& client : clients)
            if (client->ofTheProgram && _isAlive (*client) && client->active && client->portRegistration != nullptr)
                client->portRegistration (0, 1, client->portRegistrationArg);
    });
}

void FakeJackServer::_notifyRegistration()
{
    pending.push_back ([this]
    {
        for (auto& client : clients)
            if (client->ofTheProgram && _isAlive (*client) && client->active && client->clientRegistration != nullptr)
                client->clientRegistration (client->name.c_str(), 1, client->clientRegistrationArg);
    });
}

void FakeJackServer::_notifyConnection (const Connection& connection, bool made)
{
    pending.push_back ([this, connection, made]
    {
        // A made connection is marked reported only if it still exists at delivery, so a connect
        // that was undone before delivery is never reported.
        if (made && connections.count (connection) != 0)
            reportedConnections.insert (connection);
        else if (! made)
            reportedConnections.erase (connection);

        for (auto& client : clients)
            if (client->ofTheProgram && _isAlive (*client) && client->active && client->portConnect != nullptr)
                client->portConnect (0, 0, made ? 1 : 0, client->portConnectArg);
    });
}
