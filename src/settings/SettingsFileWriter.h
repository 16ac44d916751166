#pragma once

#include <juce_core/juce_core.h>

#include <cstddef>

/** Replaces a settings file with new bytes, all at once: they are written to a new file beside
    the one replaced and then renamed over it, so a failed or short write (a full disk) keeps the
    old file whole and leaves nothing behind.

    A symbolic link in the file's place (settings kept in a folder of dotfiles) is followed as the
    kernel follows it when the file is read: each link's relative target is taken from the real
    folder that holds the link, wherever the links on the way to that folder lead. The file at the
    end of the chain, the one a reader reads, is replaced in its own folder (or made there, when
    the last link names nothing yet); the links stay as they are, and nothing outside the chain is
    made or changed. The new file takes the old one's permissions.

    Keeps no state between calls; any thread may call it, one writer a file at a time. */
class SettingsFileWriter
{
public:
    /** Returns whether the file now holds exactly these bytes: false, with nothing changed, for a
        chain of links that loops or leads into a folder that does not exist, and when anything
        fails. The folder of `file` must exist. */
    static bool replace (const juce::File& file, const void* data, size_t numBytes);

    /** Writes every byte to `fd`, going on after an interrupted or short write; false on an error. */
    static bool writeAll (int fd, const char* data, size_t size);

    SettingsFileWriter() = delete;
};
