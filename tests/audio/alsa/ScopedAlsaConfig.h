#pragma once

#include <alsa/asoundlib.h>
#include <juce_core/juce_core.h>

#include <cstdlib>
#include <optional>

/** Gives libasound a configuration of the test's own for the object's lifetime, in place of the
    machine's: ALSA_CONFIG_PATH names a file in a fresh temporary folder. The file holds the given
    PCM definitions, the fake plugin PCM type "kestro_fake" (FakeAlsaPcm.cpp) and the cards'
    control devices: ALSA's list of PCM hints reads each card's details through them, and fails
    without them on a machine with a sound card (no PCM here opens a card). ALSA's cached
    configuration is dropped on the way in and out, and the old ALSA_CONFIG_PATH put back, so that
    the next open or hint list reads the configuration in force. Process-wide: for one test, on
    the thread that runs it. */
class ScopedAlsaConfig
{
public:
    explicit ScopedAlsaConfig (const juce::String& pcmDefinitions)
    {
        if (const char* path = std::getenv (variable))
            previousPath = juce::String (path);

        folder.createDirectory();
        const auto file = folder.getChildFile ("asound.conf");
        file.replaceWithText ("pcm_type.kestro_fake.lib \"" KESTRO_FAKE_ALSA_PCM "\"\n"
                              "ctl.hw { @args [ CARD ] @args.CARD { type string } type hw card $CARD }\n"
                              + pcmDefinitions);

        ::setenv (variable, file.getFullPathName().toRawUTF8(), 1);
        snd_config_update_free_global();
    }

    ~ScopedAlsaConfig()
    {
        if (previousPath.has_value())
            ::setenv (variable, previousPath->toRawUTF8(), 1);
        else
            ::unsetenv (variable);

        snd_config_update_free_global();
        folder.deleteRecursively();
    }

private:
    static constexpr const char* variable = "ALSA_CONFIG_PATH";
    const juce::File folder { juce::File::createTempFile ("kestro-alsa") };
    std::optional<juce::String> previousPath;

    JUCE_DECLARE_NON_COPYABLE (ScopedAlsaConfig)
};
