// An ALSA plugin PCM ("type kestro_fake") for the tests, loaded by libasound from a test's own
// configuration. Like a sound server's ioplug PCM, it opens, takes the usual formats and starts;
// its position then moves `frames` frames (an argument, 0 by default) and stays there. With 0 a
// playback stream takes its first buffer of frames and never makes room for more, and a capture
// stream never has a frame to read: what a server with no node to connect the stream to does.
// libasound calls it on the thread that uses the PCM.
#include <alsa/asoundlib.h>
#include <alsa/pcm_external.h>

#include <cerrno>
#include <cstring>
#include <new>

namespace
{
struct FakeAlsaPcm
{
    snd_pcm_ioplug_t io {};
    snd_pcm_uframes_t framesMoved = 0;
};

int startStream (snd_pcm_ioplug_t*) { return 0; }
int stopStream (snd_pcm_ioplug_t*) { return 0; }

snd_pcm_sframes_t position (snd_pcm_ioplug_t* io)
{
    if (io->state != SND_PCM_STATE_RUNNING)
        return 0;

    return (snd_pcm_sframes_t) (static_cast<FakeAlsaPcm*> (io->private_data)->framesMoved % io->buffer_size);
}

int closeStream (snd_pcm_ioplug_t* io)
{
    delete static_cast<FakeAlsaPcm*> (io->private_data);
    return 0;
}

const snd_pcm_ioplug_callback_t callbacks = []
{
    snd_pcm_ioplug_callback_t c {};
    c.start = startStream;
    c.stop = stopStream;
    c.pointer = position;
    c.close = closeStream;
    return c;
}();

int setConstraints (snd_pcm_ioplug_t& io)
{
    static const unsigned int accesses[] = { SND_PCM_ACCESS_RW_INTERLEAVED };
    static const unsigned int formats[] = { SND_PCM_FORMAT_S16_LE, SND_PCM_FORMAT_FLOAT_LE };
    int err = 0;

    if ((err = snd_pcm_ioplug_set_param_list (&io, SND_PCM_IOPLUG_HW_ACCESS, 1, accesses)) < 0
        || (err = snd_pcm_ioplug_set_param_list (&io, SND_PCM_IOPLUG_HW_FORMAT, 2, formats)) < 0
        || (err = snd_pcm_ioplug_set_param_minmax (&io, SND_PCM_IOPLUG_HW_CHANNELS, 1, 8)) < 0
        || (err = snd_pcm_ioplug_set_param_minmax (&io, SND_PCM_IOPLUG_HW_RATE, 8000, 192000)) < 0)
        return err;

    return 0;
}
} // namespace

extern "C" SND_PCM_PLUGIN_DEFINE_FUNC (kestro_fake)
{
    (void) root;
    long frames = 0;
    snd_config_iterator_t i, next;

    snd_config_for_each (i, next, conf)
    {
        auto* entry = snd_config_iterator_entry (i);
        const char* id = nullptr;

        if (snd_config_get_id (entry, &id) < 0)
            continue;

        if (std::strcmp (id, "comment") == 0 || std::strcmp (id, "type") == 0 || std::strcmp (id, "hint") == 0)
            continue;

        if (std::strcmp (id, "frames") == 0 && snd_config_get_integer (entry, &frames) >= 0 && frames >= 0)
            continue;

        SNDERR ("kestro_fake: bad field %s", id);
        return -EINVAL;
    }

    auto* fake = new (std::nothrow) FakeAlsaPcm;

    if (fake == nullptr)
        return -ENOMEM;

    fake->framesMoved = (snd_pcm_uframes_t) frames;
    fake->io.version = SND_PCM_IOPLUG_VERSION;
    fake->io.name = "Kestro test PCM";
    fake->io.poll_fd = -1;
    fake->io.callback = &callbacks;
    fake->io.private_data = fake;

    if (const auto err = snd_pcm_ioplug_create (&fake->io, name, stream, mode); err < 0)
    {
        delete fake;
        return err;
    }

    if (const auto err = setConstraints (fake->io); err < 0)
    {
        snd_pcm_ioplug_delete (&fake->io);   // calls closeStream, which deletes `fake`
        return err;
    }

    *pcmp = fake->io.pcm;
    return 0;
}

SND_PCM_PLUGIN_SYMBOL (kestro_fake)
