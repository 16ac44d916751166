#include "SettingsFileWriter.h"

#include "FileDescriptor.h"

#include <cerrno>
#include <climits>
#include <string>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
/** As many links as the kernel follows in one path. */
constexpr int s_maxLinks = 40;

/** Follows the chain of links at `path` as the kernel does when it opens the file: the folders
    named in each link's target are opened from the folder that holds the link (an absolute target
    from the root), so links on the way, and ".." after them, lead where they really lead. Sets
    `folder` to the folder that holds the chain's end and `name` to the end's name in it; the end
    is no link, and may not exist yet. False for a chain that loops, a target that names a folder,
    and a folder on the way that cannot be opened. */
bool findEndOfLinks (std::string path, FileDescriptor& folder, std::string& name)
{
    for (int links = 0; links <= s_maxLinks; ++links)
    {
        if (path.empty() || path.back() == '/')
            return false;

        const auto slash = path.rfind ('/');
        name = slash == std::string::npos ? path : path.substr (slash + 1);

        if (name == "." || name == "..")
            return false;

        // A target that names no folder stays in the link's own folder.
        if (slash != std::string::npos)
        {
            const auto folders = slash == 0 ? std::string ("/") : path.substr (0, slash);
            FileDescriptor next (::openat (folder.isOpen() ? folder.get() : AT_FDCWD, folders.c_str(),
                                           O_PATH | O_DIRECTORY | O_CLOEXEC));
            if (! next.isOpen())
                return false;

            folder = std::move (next);
        }

        struct stat itself;
        if (::fstatat (folder.get(), name.c_str(), &itself, AT_SYMLINK_NOFOLLOW) != 0 || ! S_ISLNK (itself.st_mode))
            return true;

        char target[PATH_MAX];
        const auto length = ::readlinkat (folder.get(), name.c_str(), target, sizeof (target));

        if (length <= 0 || length >= (ssize_t) sizeof (target))
            return false;

        path.assign (target, (size_t) length);
    }

    return false;
}
} // namespace

bool SettingsFileWriter::writeAll (int fd, const char* data, size_t size)
{
    while (size > 0)
    {
        const auto count = ::write (fd, data, size);

        if (count < 0 && errno == EINTR)
            continue;

        if (count <= 0)
            return false;

        data += count;
        size -= (size_t) count;
    }

    return true;
}

bool SettingsFileWriter::replace (const juce::File& file, const void* data, size_t numBytes, FileSystemCalls& calls)
{
    // Every later call names the file from this folder's descriptor: the folder found here is the
    // folder written, whatever a link on the way to it is changed to meanwhile.
    FileDescriptor folder;
    std::string name;

    if (! findEndOfLinks (file.getFullPathName().toStdString(), folder, name))
        return false;

    struct stat old;
    const bool hadFile = ::fstatat (folder.get(), name.c_str(), &old, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG (old.st_mode);

    // A new name in the same folder, made by this call alone (O_EXCL), for a rename within one
    // file system.
    std::string temporaryName;
    int fd = -1;

    for (int attempt = 0; attempt < 16 && fd < 0; ++attempt)
    {
        temporaryName = "." + name + ".new-" + juce::String::toHexString (juce::Random::getSystemRandom().nextInt()).toStdString();
        fd = ::openat (folder.get(), temporaryName.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);

        if (fd < 0 && errno != EEXIST)
            return false;
    }

    if (fd < 0)
        return false;

    bool written = writeAll (fd, static_cast<const char*> (data), numBytes);

    if (written && hadFile)
        written = ::fchmod (fd, old.st_mode & 0777) == 0;

    // The bytes reach the disk before the name does, or a power cut could leave the name on an
    // empty file. A write error the file system reports late (a quota, a network file system)
    // comes from the flush or the close: either makes this no good write.
    written = written && calls.fsync (fd) == 0;
    written = calls.close (fd) == 0 && written;

    if (! written || calls.renameat (folder.get(), temporaryName.c_str(), folder.get(), name.c_str()) != 0)
    {
        ::unlinkat (folder.get(), temporaryName.c_str(), 0);
        return false;
    }

    // The rename lasts once the folder is on the disk too. Flushing it needs it opened for reading.
    const FileDescriptor readableFolder (::openat (folder.get(), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));

    if (readableFolder.isOpen())
        calls.fsync (readableFolder.get());

    return true;
}
