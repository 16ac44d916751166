#pragma once

#include <utility>

#include <unistd.h>

/** Owns a file descriptor and closes it when it goes; -1 owns nothing. A close whose result
    matters (a file just written, where a delayed write error shows) is made by the owner itself,
    after release(). */
class FileDescriptor
{
public:
    explicit FileDescriptor (int fdToOwn = -1) noexcept : fd (fdToOwn) {}
    FileDescriptor (FileDescriptor&& other) noexcept : fd (other.release()) {}

    FileDescriptor& operator= (FileDescriptor&& other) noexcept
    {
        reset (other.release());
        return *this;
    }

    ~FileDescriptor() { reset(); }

    int get() const noexcept { return fd; }
    bool isOpen() const noexcept { return fd >= 0; }

    /** Gives the descriptor up without closing it. */
    int release() noexcept { return std::exchange (fd, -1); }

    void reset (int fdToOwn = -1) noexcept
    {
        if (fd >= 0)
            ::close (fd);

        fd = fdToOwn;
    }

    FileDescriptor (const FileDescriptor&) = delete;
    FileDescriptor& operator= (const FileDescriptor&) = delete;

private:
    int fd;
};
