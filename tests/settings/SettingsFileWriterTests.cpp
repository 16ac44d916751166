// Replacing a settings file: all at once and flushed to the disk, through a link to the file a
// user keeps elsewhere, and nothing left behind when it fails.

#include "settings/SettingsFileWriter.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
/** The system's calls, each noted as what it acted on; the one named `failing` fails instead, as a
    delayed write error of a network file system or a quota reports itself. */
class WatchedCalls : public FileSystemCalls
{
public:
    explicit WatchedCalls (std::string failingCall = {}) : failing (std::move (failingCall)) {}

    int fsync (int fd) override
    {
        notes.push_back ("fsync " + describe (fd));
        return failing == "fsync" ? fail() : FileSystemCalls::fsync (fd);
    }

    int close (int fd) override
    {
        notes.push_back ("close " + describe (fd));
        const auto result = FileSystemCalls::close (fd);   // a failed close lets the descriptor go too
        return failing == "close" ? fail() : result;
    }

    int renameat (int fromFolder, const char* fromName, int toFolder, const char* toName) override
    {
        const auto from = ::openat (fromFolder, fromName, O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
        notes.push_back ("rename " + (from >= 0 ? describe (from) : std::string ("nothing")) + " to "
                         + pathOf (toFolder).getFileName().toStdString() + "/" + toName);
        if (from >= 0)
            ::close (from);

        return failing == "rename" ? fail() : FileSystemCalls::renameat (fromFolder, fromName, toFolder, toName);
    }

    std::vector<std::string> notes;

private:
    static int fail()
    {
        errno = EIO;
        return -1;
    }

    static juce::File pathOf (int fd)
    {
        return juce::File ("/proc/self/fd/" + juce::String (fd)).getLinkedTarget();
    }

    /** "folder <name>" or "file holding '<bytes>'". */
    static std::string describe (int fd)
    {
        struct stat info {};
        ::fstat (fd, &info);
        const auto path = pathOf (fd);

        if (S_ISDIR (info.st_mode))
            return "folder " + path.getFileName().toStdString();

        return "file holding '" + path.loadFileAsString().toStdString() + "'";
    }

    const std::string failing;
};

class SettingsFileWriting : public ::testing::Test
{
protected:
    SettingsFileWriting()
    {
        settings.createDirectory();
        dotfiles.createDirectory();
    }

    ~SettingsFileWriting() override { folder.deleteRecursively(); }

    static bool replace (const juce::File& file, const std::string& bytes)
    {
        return SettingsFileWriter::replace (file, bytes.data(), bytes.size());
    }

    static juce::StringArray namesIn (const juce::File& dir)
    {
        juce::StringArray names;
        for (const auto& child : dir.findChildFiles (juce::File::findFilesAndDirectories, false))   // hidden ones too
            names.add (child.getFileName());
        names.sort (false);
        return names;
    }

    static mode_t modeOf (const juce::File& file)
    {
        struct stat info {};
        ::stat (file.getFullPathName().toRawUTF8(), &info);
        return info.st_mode & 0777;
    }

    const juce::File folder { juce::File::createTempFile ("kestro-settingswriter") };
    const juce::File settings { folder.getChildFile ("settings") };
    const juce::File dotfiles { folder.getChildFile ("dotfiles") };
    const juce::File file { settings.getChildFile ("config.xml") };
};
} // namespace

TEST_F (SettingsFileWriting, ReplacesAPlainFileAndKeepsItsPermissions)
{
    ASSERT_TRUE (replace (file, "first"));
    EXPECT_EQ (file.loadFileAsString(), "first");

    ASSERT_EQ (::chmod (file.getFullPathName().toRawUTF8(), 0640), 0);
    ASSERT_TRUE (replace (file, "second"));
    EXPECT_EQ (file.loadFileAsString(), "second");
    EXPECT_EQ (modeOf (file), (mode_t) 0640);
    EXPECT_EQ (namesIn (settings), juce::StringArray ("config.xml")) << "nothing left beside it";
}

// A relative link to a relative link: the file at the end is replaced in its own folder, and both
// links stay as they were.
TEST_F (SettingsFileWriting, WritesThroughAChainOfLinksAndKeepsThem)
{
    const auto target = dotfiles.getChildFile ("kestro.xml");
    const auto middle = dotfiles.getChildFile ("current.xml");
    ASSERT_TRUE (target.replaceWithText ("old"));
    ASSERT_EQ (::symlink ("kestro.xml", middle.getFullPathName().toRawUTF8()), 0);
    ASSERT_EQ (::symlink ("../dotfiles/current.xml", file.getFullPathName().toRawUTF8()), 0);

    ASSERT_TRUE (replace (file, "new"));

    EXPECT_TRUE (file.isSymbolicLink());
    EXPECT_TRUE (middle.isSymbolicLink());
    EXPECT_EQ (target.loadFileAsString(), "new");
    EXPECT_EQ (namesIn (settings), juce::StringArray ("config.xml"));
    EXPECT_EQ (namesIn (dotfiles), juce::StringArray ("current.xml", "kestro.xml"));

    // A link to a file not made yet makes it; a loop of links is no file to write.
    ASSERT_TRUE (target.deleteFile());
    ASSERT_TRUE (replace (file, "made"));
    EXPECT_EQ (target.loadFileAsString(), "made");
    EXPECT_TRUE (file.isSymbolicLink());

    const auto loop = settings.getChildFile ("loop.xml");
    ASSERT_EQ (::symlink ("loop.xml", loop.getFullPathName().toRawUTF8()), 0);
    EXPECT_FALSE (replace (loop, "x"));
    EXPECT_TRUE (loop.isSymbolicLink());
}

TEST_F (SettingsFileWriting, AFailedRenameKeepsTheOldFileAndLeavesNothingBehind)
{
    // A folder at the target cannot be replaced by a file.
    const auto target = dotfiles.getChildFile ("kestro.xml");
    ASSERT_TRUE (target.getChildFile ("inside").create().wasOk());
    ASSERT_EQ (::symlink (target.getFullPathName().toRawUTF8(), file.getFullPathName().toRawUTF8()), 0);

    EXPECT_FALSE (replace (file, "new"));
    EXPECT_TRUE (target.getChildFile ("inside").existsAsFile());
    EXPECT_EQ (namesIn (dotfiles), juce::StringArray ("kestro.xml"));
}

// The new file's bytes reach the disk before its name does, and the name before the write counts
// as done: a power cut leaves the old file or the new one, never an empty one. The folder flushed
// is the real one that holds the file, reached here through a linked folder.
TEST_F (SettingsFileWriting, FlushesTheNewFileThenRenamesItThenFlushesItsFolder)
{
    const auto target = dotfiles.getChildFile ("kestro.xml");
    ASSERT_TRUE (target.replaceWithText ("old"));
    ASSERT_EQ (::symlink ("dotfiles", folder.getChildFile ("linked").getFullPathName().toRawUTF8()), 0);
    ASSERT_EQ (::symlink ("../linked/kestro.xml", file.getFullPathName().toRawUTF8()), 0);

    WatchedCalls calls;
    ASSERT_TRUE (SettingsFileWriter::replace (file, "new", 3, calls));

    const std::vector<std::string> expected {
        "fsync file holding 'new'",
        "close file holding 'new'",
        "rename file holding 'new' to dotfiles/kestro.xml",
        "fsync folder dotfiles",
    };
    EXPECT_EQ (calls.notes, expected);
    EXPECT_EQ (target.loadFileAsString(), "new");
}

// A write error that shows only at the flush or the close (a quota, a network file system) is a
// failed write like any other: the new file is let go and removed, and never renamed.
TEST_F (SettingsFileWriting, AFailedFlushCloseOrRenameKeepsTheOldFileAndLeavesNothingBehind)
{
    ASSERT_TRUE (replace (file, "old"));

    const struct
    {
        std::string failing;
        std::vector<std::string> calls;
    } cases[] = {
        { "fsync", { "fsync file holding 'new'", "close file holding 'new'" } },
        { "close", { "fsync file holding 'new'", "close file holding 'new'" } },
        { "rename", { "fsync file holding 'new'", "close file holding 'new'", "rename file holding 'new' to settings/config.xml" } },
    };

    for (const auto& failure : cases)
    {
        SCOPED_TRACE (failure.failing);
        WatchedCalls calls (failure.failing);

        EXPECT_FALSE (SettingsFileWriter::replace (file, "new", 3, calls));
        EXPECT_EQ (calls.notes, failure.calls);
        EXPECT_EQ (file.loadFileAsString(), "old");
        EXPECT_EQ (namesIn (settings), juce::StringArray ("config.xml")) << "the new file is removed";
    }
}
