#include "ScopedAlsaConfig.h"
#include "audio/alsa/AlsaStreamProbe.h"

#include <gtest/gtest.h>

#include <ostream>

static void PrintTo (AlsaStreamProbe::Result result, std::ostream* os)
{
    *os << (result == AlsaStreamProbe::Result::flows ? "flows"
            : result == AlsaStreamProbe::Result::stalled ? "stalled" : "notChecked");
}

TEST (AlsaStreamProbe, APluginPcmThatMovesFlowsAndAMissingOneIsLeftToJuce)
{
    // ALSA's "null" PCM is a plugin of libasound's own: it takes and gives frames at once.
    for (const bool forInput : { true, false })
    {
        EXPECT_EQ (AlsaStreamProbe::probe ("null", forInput, 5000), AlsaStreamProbe::Result::flows) << forInput;
        EXPECT_EQ (AlsaStreamProbe::probe ("kestro-no-such-pcm", forInput, 5000), AlsaStreamProbe::Result::notChecked) << forInput;
    }
}

TEST (AlsaStreamProbe, TellsAStreamThatNeverMovesFromOneThatMovesOnePeriod)
{
    // A stalled playback stream still takes the probe's first buffer of silence: only room made
    // beyond it shows movement. One period (the probe asks for 512 frames) is enough.
    const ScopedAlsaConfig config ("pcm.stalled { type kestro_fake frames 0 }\n"
                                   "pcm.onePeriod { type kestro_fake frames 512 }\n");

    struct Case
    {
        const char* pcm;
        bool forInput;
        AlsaStreamProbe::Result expected;
    };

    for (const auto& c : { Case { "stalled", false, AlsaStreamProbe::Result::stalled },
                           Case { "stalled", true, AlsaStreamProbe::Result::stalled },
                           Case { "onePeriod", false, AlsaStreamProbe::Result::flows },
                           Case { "onePeriod", true, AlsaStreamProbe::Result::flows } })
    {
        SCOPED_TRACE (juce::String (c.pcm) + (c.forInput ? " capture" : " playback"));
        EXPECT_EQ (AlsaStreamProbe::probe (c.pcm, c.forInput, 200), c.expected);
    }
}
