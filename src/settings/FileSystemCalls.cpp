/*
 * Forwards each call unchanged to the POSIX function of the same name; getSystem hands every
 * caller one shared instance.
 */
#include "FileSystemCalls.h"

#include <cstdio>

#include <unistd.h>

FileSystemCalls& FileSystemCalls::getSystem()
{
    // Built once on first use; C++ makes that first construction thread-safe.
    static FileSystemCalls system;
    return system;
}

int FileSystemCalls::fsync (int fd)
{
    return ::fsync (fd);
}

int FileSystemCalls::close (int fd)
{
    return ::close (fd);
}

int FileSystemCalls::renameat (int fromFolder, const char* fromName, int toFolder, const char* toName)
{
    return ::renameat (fromFolder, fromName, toFolder, toName);
}
