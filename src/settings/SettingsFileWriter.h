#pragma once

#include "FileSystemCalls.h"

#include <juce_core/juce_core.h>

#include <cstddef>

/** Replaces a settings file with new bytes, all at once and lastingly: they are written to a new
    file beside the one replaced, flushed to the disk and renamed over it, and then the folder is
    flushed, so that even after a power cut the name holds the old file or the new one, never an
    empty one. A failed or short write, flush or close (a full disk, a quota, the delayed error of
    a network file system) keeps the old file whole and leaves nothing behind.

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
        before the rename fails. The folder of `file` must exist. The folder's flush after the
        rename does not change the answer: the file has been replaced by then.
        @param calls  the system's, or a test's that watches or fails them */
    static bool replace (const juce::File& file, const void* data, size_t numBytes,
                         FileSystemCalls& calls = FileSystemCalls::getSystem());

    /** Writes every byte to `fd`, going on after an interrupted or short write; false on an error. */
    static bool writeAll (int fd, const char* data, size_t size);

    SettingsFileWriter() = delete;
};
