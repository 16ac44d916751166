// The audio callbacks of the meter path allocate nothing and take no lock but the handler's
// ringLock. This binary replaces the global allocation functions, the C library's (malloc, calloc,
// realloc, free and the aligned ones: JUCE's HeapBlock, and so its AudioBuffer, allocates through
// them) and pthread_mutex_lock / pthread_mutex_trylock to see what two audio threads do while
// counting is armed, and what a JACK server's cycle does through both devices as the server's
// period changes; it is built without sanitizers, which replace the same functions.
//
// How the lock check knows: every juce::CriticalSection (ScopedLock), std::mutex and
// juce::WaitableEvent on Linux goes through pthread_mutex_lock or pthread_mutex_trylock, and the
// JUCE code is linked statically into this binary, so its calls land here. juce::SpinLock does not;
// the meter path uses none (its only lock is ringLock, a CriticalSection).

#include "ChannelIdentitySignal.h"
#include "MeterTestRig.h"
#include "jack/JackMeterRig.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <dlfcn.h>
#include <new>
#include <pthread.h>
#include <set>
#include <thread>

// glibc's own allocator, which the replacements below hand on to.
extern "C"
{
void* __libc_malloc (std::size_t);
void* __libc_calloc (std::size_t, std::size_t);
void* __libc_realloc (void*, std::size_t);
void* __libc_memalign (std::size_t, std::size_t);
void __libc_free (void*);
}

namespace
{
std::atomic<bool> g_armed { false };
thread_local bool t_isAudioThread = false;

std::atomic<long> g_allocations { 0 };
std::atomic<long> g_deallocations { 0 };
std::atomic<long> g_locks { 0 };

// The distinct mutexes the audio threads locked; a fixed table, since recording may not allocate.
std::array<std::atomic<void*>, 32> g_lockedMutexes {};

bool isCounting() noexcept
{
    return t_isAudioThread && g_armed.load (std::memory_order_relaxed);
}

/** Starts counting from zero. */
void armCounters() noexcept
{
    for (auto& slot : g_lockedMutexes)
        slot = nullptr;

    g_allocations = 0;
    g_deallocations = 0;
    g_locks = 0;
    g_armed = true;
}

void noteLock (void* mutex) noexcept
{
    ++g_locks;

    for (auto& slot : g_lockedMutexes)
    {
        void* expected = nullptr;

        if (slot.compare_exchange_strong (expected, mutex) || expected == mutex)
            return;
    }
}

void* allocate (std::size_t size) noexcept
{
    if (isCounting())
        ++g_allocations;

    return __libc_malloc (size == 0 ? 1 : size);
}

void* allocateAligned (std::size_t size, std::size_t alignment) noexcept
{
    if (isCounting())
        ++g_allocations;

    return __libc_memalign (juce::jmax (sizeof (void*), alignment), size == 0 ? 1 : size);
}

void* allocateAligned (std::size_t size, std::align_val_t alignment) noexcept
{
    return allocateAligned (size, (std::size_t) alignment);
}

void release (void* p) noexcept
{
    if (p != nullptr && isCounting())
        ++g_deallocations;

    __libc_free (p);
}

void* allocateOrThrow (void* p)
{
    if (p == nullptr)
        throw std::bad_alloc();

    return p;
}

using MutexFunction = int (*) (pthread_mutex_t*);

MutexFunction realMutexFunction (std::atomic<MutexFunction>& cache, const char* name) noexcept
{
    auto function = cache.load();

    if (function == nullptr)
    {
        function = reinterpret_cast<MutexFunction> (dlsym (RTLD_NEXT, name));
        cache = function;
    }

    return function;
}

std::atomic<MutexFunction> g_realLock { nullptr }, g_realTryLock { nullptr };
} // namespace

void* operator new (std::size_t size)                                        { return allocateOrThrow (allocate (size)); }
void* operator new[] (std::size_t size)                                      { return allocateOrThrow (allocate (size)); }
void* operator new (std::size_t size, const std::nothrow_t&) noexcept        { return allocate (size); }
void* operator new[] (std::size_t size, const std::nothrow_t&) noexcept      { return allocate (size); }
void* operator new (std::size_t size, std::align_val_t a)                    { return allocateOrThrow (allocateAligned (size, a)); }
void* operator new[] (std::size_t size, std::align_val_t a)                  { return allocateOrThrow (allocateAligned (size, a)); }
void* operator new (std::size_t size, std::align_val_t a, const std::nothrow_t&) noexcept   { return allocateAligned (size, a); }
void* operator new[] (std::size_t size, std::align_val_t a, const std::nothrow_t&) noexcept { return allocateAligned (size, a); }

void operator delete (void* p) noexcept                                      { release (p); }
void operator delete[] (void* p) noexcept                                    { release (p); }
void operator delete (void* p, std::size_t) noexcept                         { release (p); }
void operator delete[] (void* p, std::size_t) noexcept                       { release (p); }
void operator delete (void* p, std::align_val_t) noexcept                    { release (p); }
void operator delete[] (void* p, std::align_val_t) noexcept                  { release (p); }
void operator delete (void* p, std::size_t, std::align_val_t) noexcept       { release (p); }
void operator delete[] (void* p, std::size_t, std::align_val_t) noexcept     { release (p); }
void operator delete (void* p, const std::nothrow_t&) noexcept               { release (p); }
void operator delete[] (void* p, const std::nothrow_t&) noexcept             { release (p); }

extern "C" void* malloc (std::size_t size)                                  { return allocate (size); }
extern "C" void free (void* p)                                               { release (p); }
extern "C" void* memalign (std::size_t alignment, std::size_t size)          { return allocateAligned (size, alignment); }
extern "C" void* aligned_alloc (std::size_t alignment, std::size_t size)     { return allocateAligned (size, alignment); }

extern "C" void* calloc (std::size_t count, std::size_t size)
{
    if (isCounting())
        ++g_allocations;

    return __libc_calloc (count, size);
}

extern "C" void* realloc (void* p, std::size_t size)
{
    if (isCounting())
        ++g_allocations;

    return __libc_realloc (p, size);
}

extern "C" int posix_memalign (void** result, std::size_t alignment, std::size_t size)
{
    auto* p = allocateAligned (size, alignment);

    if (p == nullptr)
        return ENOMEM;

    *result = p;
    return 0;
}

extern "C" int pthread_mutex_lock (pthread_mutex_t* mutex)
{
    if (isCounting())
        noteLock (mutex);

    return realMutexFunction (g_realLock, "pthread_mutex_lock") (mutex);
}

extern "C" int pthread_mutex_trylock (pthread_mutex_t* mutex)
{
    if (isCounting())
        noteLock (mutex);

    return realMutexFunction (g_realTryLock, "pthread_mutex_trylock") (mutex);
}

namespace
{
class MeterPathRealtime : public ::testing::TestWithParam<int> {};

TEST_P (MeterPathRealtime, AudioCallbacksAllocateNothingAndTakeOnlyTheRingLock)
{
    const int numChannels = GetParam();
    MeterTestRig::Options options;
    options.inputChannels = numChannels;
    MeterTestRig rig (options);
    ASSERT_TRUE (rig.waitForState (DeviceState::DeviceReady));
    ASSERT_TRUE (rig.setRouting (true));

    auto& processor = *rig.processor;
    auto& handler = rig.handler();
    ASSERT_EQ (processor.numActiveInputs.load(), numChannels);
    ASSERT_TRUE (handler.outputActive.load());

    // Everything the audio threads use is made here, before counting.
    constexpr int numInputBlocks = 4000;
    constexpr int numMeterBlocks = 16000;
    const auto input = ChannelIdentitySignal::makeBlock (numChannels, 0, 256);
    juce::AudioBuffer<float> output (numChannels, 64);
    std::vector<int> inputBlockSizes;
    juce::Random random (7);

    for (int i = 0; i < numInputBlocks; ++i)
        inputBlockSizes.push_back (random.nextInt ({ 1, 257 }));

    const juce::AudioIODeviceCallbackContext context {};
    std::atomic<int> soundingMeterBlocks { 0 };

    armCounters();

    // The two threads keep loosely in step, as two device clocks do, whatever the scheduler does:
    // the meter never runs ahead of the input (so audio goes through), and the input never runs
    // far ahead of the meter (so a stalled meter thread never looks like a meter that went away).
    std::atomic<int> inputBlocksDone { 0 }, meterBlocksDone { 0 };
    const auto waitUntil = [] (const std::atomic<int>& count, int atLeast)
    {
        while (count.load() < atLeast)
            std::this_thread::yield();
    };

    // The input device's callback: StandaloneProcessor -> processBlock -> processAudio.
    std::thread inputThread ([&]
    {
        t_isAudioThread = true;

        for (int i = 0; i < numInputBlocks; ++i)
        {
            waitUntil (meterBlocksDone, 4 * (i - 16));
            processor.audioDeviceIOCallbackWithContext (input.getArrayOfReadPointers(), numChannels,
                                                        nullptr, 0, inputBlockSizes[(size_t) i], context);
            ++inputBlocksDone;
        }

        t_isAudioThread = false;
    });

    // The meter device's callback: the read side.
    std::thread meterThread ([&]
    {
        t_isAudioThread = true;

        for (int i = 0; i < numMeterBlocks; ++i)
        {
            waitUntil (inputBlocksDone, std::min (numInputBlocks, i / 4 + 1));
            handler.audioDeviceIOCallbackWithContext (nullptr, 0, output.getArrayOfWritePointers(), numChannels, 64, context);

            if (output.getSample (0, 0) != 0.0f)
                ++soundingMeterBlocks;

            ++meterBlocksDone;
        }

        t_isAudioThread = false;
    });

    inputThread.join();
    meterThread.join();
    g_armed = false;

    EXPECT_EQ (g_allocations.load(), 0);
    EXPECT_EQ (g_deallocations.load(), 0);
    EXPECT_GT (soundingMeterBlocks.load(), 0) << "no audio went through: the path was not exercised";

    // Each callback locks ringLock once; both threads ran thousands of blocks.
    EXPECT_GE (g_locks.load(), (long) (numInputBlocks + numMeterBlocks));

    std::vector<void*> locked;

    for (auto& slot : g_lockedMutexes)
        if (auto* mutex = slot.load())
            locked.push_back (mutex);

    // A CriticalSection's only member on Linux is its pthread mutex.
    EXPECT_EQ (locked, std::vector<void*> { static_cast<void*> (&handler.ringLock) });
}

INSTANTIATE_TEST_SUITE_P (MeterPathRealtimeChannels, MeterPathRealtime, ::testing::Values (2, 6),
    [] (const ::testing::TestParamInfo<int>& param) { return std::to_string (param.param) + "Channels"; });

//==============================================================================
/** Counts only inside the program's process callback, not in the fake server's own work around it. */
class CountingJackServer : public FakeJackServer
{
public:
    int setProcessCallback (jack_client_t* client, JackProcessCallback callback, void* arg) override
    {
        process = callback;
        processArg = arg;
        return FakeJackServer::setProcessCallback (client, &_countedProcess, this);
    }

private:
    static int _countedProcess (jack_nframes_t numFrames, void* arg)
    {
        auto& server = *static_cast<CountingJackServer*> (arg);
        t_isAudioThread = true;
        const auto result = server.process (numFrames, server.processArg);
        t_isAudioThread = false;
        return result;
    }

    JackProcessCallback process = nullptr;
    void* processArg = nullptr;
};

// The input and the meter on a JACK server whose period changes while routing, to longer cycles
// and to shorter ones: the cycles through both devices and JUCE's device managers allocate
// nothing, and lock only ringLock and each manager's own callback lock (JUCE takes it around every
// callback), as before the change.
TEST (MeterPathRealtimeOnJack, PeriodChangesWhileRoutingAllocateNothingAndTakeNoOtherLock)
{
    CountingJackServer server;
    JackMeterRig jack (server);
    ASSERT_TRUE (jack.startRouting());
    auto& handler = jack.rig.handler();

    // The first cycle sizes the managers' buffers for the period their callbacks started with.
    server.runCycle (64);

    armCounters();

    const auto source = JackMeterRig::sourceName.toStdString() + ":out_";
    const auto meter = MeterTestRig::meterName.toStdString() + ":in_";

    for (const int period : { 256, 32, 1024, 100, 64 })
    {
        SCOPED_TRACE ("period " + std::to_string (period));
        server.setBufferSize ((jack_nframes_t) period);
        jack.settle();

        for (int cycle = 0; cycle < 8; ++cycle)
            server.runCycle (period);

        EXPECT_EQ (handler.deviceState.load(), DeviceState::Routing);
        EXPECT_EQ (server.lastBlockAt (meter + "1"), server.lastBlockAt (source + "1")) << "the audio did not go through";
        EXPECT_EQ (server.lastBlockAt (meter + "2"), server.lastBlockAt (source + "2"));
    }

    g_armed = false;

    EXPECT_EQ (g_allocations.load(), 0);
    EXPECT_EQ (g_deallocations.load(), 0);

    const std::set<void*> allowed { &handler.ringLock, &jack.rig.processor->inputDeviceManager.getAudioCallbackLock(),
                                    &handler.outputDeviceManager.getAudioCallbackLock() };
    std::set<void*> locked;

    for (auto& slot : g_lockedMutexes)
        if (auto* mutex = slot.load())
            locked.insert (mutex);

    EXPECT_EQ (locked.count (&handler.ringLock), 1u);

    for (auto* mutex : locked)
        EXPECT_EQ (allowed.count (mutex), 1u) << "a lock other than ringLock and the managers' callback locks";

    for (auto& violation : server.violations)
        ADD_FAILURE() << violation;
}
} // namespace
