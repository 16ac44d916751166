// Opening the download link and the release notes' folder: which links count as links, and that
// what the update server sends reaches the desktop's opener as one argument, never a shell.

#include "MessagePump.h"

#include "gui/MenuButton.h"
#include "gui/SystemMenuPanel.h"
#include "update/DesktopOpener.h"
#include "update/UpdateComponent.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <unistd.h>
#include <vector>

namespace
{
/** A fake xdg-open first on PATH, which records every argument list it is started with, beside a
    program "kestro-pwned" that leaves a marker file if anything ever runs it. PATH is put back
    when the fixture ends. */
class FakeOpener : public ::testing::Test
{
protected:
    void SetUp() override
    {
        folder = juce::File::createTempFile ("kestro-opener");
        ASSERT_TRUE (bin().createDirectory());
        ASSERT_TRUE (calls().createDirectory());

        writeProgram ("xdg-open", "record=\"" + calls().getFullPathName() + "/.part.$$\"\n"
                                  ": > \"$record\"\n"
                                  "for argument in \"$@\"; do printf '%s\\036' \"$argument\" >> \"$record\"; done\n"
                                  "mv \"$record\" \"" + calls().getFullPathName() + "/call.$$\"\n");
        writeProgram ("kestro-pwned", "touch \"" + marker().getFullPathName() + "\"\n");

        if (const char* path = std::getenv ("PATH"))
            savedPath = path;

        setenv ("PATH", (bin().getFullPathName() + ":" + savedPath).toRawUTF8(), 1);
    }

    void TearDown() override
    {
        setenv ("PATH", savedPath.toRawUTF8(), 1);
        folder.deleteRecursively();
    }

    juce::File bin() const { return folder.getChildFile ("bin"); }
    juce::File calls() const { return folder.getChildFile ("calls"); }
    juce::File marker() const { return folder.getChildFile ("pwned"); }

    /** The argument lists the opener was started with so far (the program name left out). */
    std::vector<juce::StringArray> recordedCalls() const
    {
        std::vector<juce::StringArray> result;

        for (const auto& file : calls().findChildFiles (juce::File::findFiles, false, "call.*"))
        {
            juce::StringArray arguments;
            arguments.addTokens (file.loadFileAsString(), "\036", {});
            arguments.removeEmptyStrings (false);
            result.push_back (arguments);
        }

        return result;
    }

    bool waitForCalls (size_t count)
    {
        return pumpMessagesUntil ([&] { return recordedCalls().size() >= count; }, 5000);
    }

    void writeProgram (const juce::String& name, const juce::String& body)
    {
        const auto file = bin().getChildFile (name);
        ASSERT_TRUE (file.replaceWithText ("#!/bin/sh\n" + body, false, false, "\n"));
        ASSERT_TRUE (file.setExecutePermission (true));
    }

    juce::File folder;
    juce::String savedPath;
};

struct LinkCase
{
    const char* downloadUrl;
    const char* link; ///< what the link opens; "" for no link
};
} // namespace

TEST (DesktopOpenerLinks, OnlyAbsoluteWebAddressesOfUriCharactersAreLinks)
{
    const LinkCase cases[] = {
        { "https://dl.example/setup", "https://dl.example/setup" },
        { "http://dl.example:8080/a/b?v=1.7.0&os=linux#top", "http://dl.example:8080/a/b?v=1.7.0&os=linux#top" },
        { "  HTTPS://dl.example/x ", "HTTPS://dl.example/x" },
        { "https://dl.example/%7Efiles/a%20b", "https://dl.example/%7Efiles/a%20b" },
        { "https://[2001:db8::1]/setup", "https://[2001:db8::1]/setup" },
        { "http://[::1]:8080/setup", "http://[::1]:8080/setup" },
        { "https://[::ffff:192.0.2.1]?v=1", "https://[::ffff:192.0.2.1]?v=1" },
        // A user part would make what reads as the host a user name; an "@" after the host is data.
        { "https://dl.example@evil.example/x", "" },
        { "https://user@dl.example/setup", "" },
        { "https://u@[::ffff:192.0.2.1]?v=1", "" },
        { "https://user:secret@dl.example:443/x", "" },
        { "http://@dl.example/", "" },
        { "https://dl.example/mirror@evil.example/x", "https://dl.example/mirror@evil.example/x" },
        { "https://dl.example?to=a@b", "https://dl.example?to=a@b" },
        { "https://dl.example#a@b", "https://dl.example#a@b" },
        // Brackets hold an IPv6 address and nothing else.
        { "http://[/x", "" },
        { "http://[", "" },
        { "http://[]/x", "" },
        { "https://[dl.example]/setup", "" },
        { "https://[192.0.2.1]/setup", "" },
        { "https://[v1.fe]/setup", "" },
        { "https://[::1]x/setup", "" },
        { "https://[::1]:80a/setup", "" },
        { "https://[::1/setup]", "" },
        { "https://dl[.example]/setup", "" },
        { "https://dl.example]/setup", "" },
        // Allowed by RFC 3986 and harmless as the single argument they are handed over as.
        { "https://dl.example/$(id)';x&&y", "https://dl.example/$(id)';x&&y" },
        { "", "" },
        { "https://", "" },
        { "https:///setup", "" },
        { "https://:443/setup", "" },
        { "https://user@/x", "" },                  // a user part and no host
        { "https://user@:443/x", "" },
        { "file:///usr/bin/xterm", "" },
        { "/usr/bin/xterm", "" },
        { "javascript:alert(1)", "" },
        { "smb://host/share/setup.exe", "" },
        { "dl.example/setup", "" },
        { "-https://dl.example/", "" },
        { "https://dl.example/`id`", "" },
        { "https://dl.example/\"x\"", "" },
        { "https://dl.example/a b", "" },
        { "https://dl.example/a\nb", "" },
        { "https://dl.example/a\tb", "" },
        { "https://dl.example/a|b", "" },
        { "https://dl.example/a<b>", "" },
        { "https://dl.example/a\\b", "" },
        { "https://dl.example/{a}", "" },
        { "https://dl.example/100%", "" },
        { "https://dl.example/%zz", "" },
        { "https://dl.example/%7z", "" },
        { "https://dl.example/%7", "" },
        { "https://dl.example/\xc3\xa4", "" },
    };

    for (const auto& c : cases)
        EXPECT_EQ (DesktopOpener::checkedWebLink (juce::String::fromUTF8 (c.downloadUrl)), juce::String (c.link)) << c.downloadUrl;
}

TEST_F (FakeOpener, HostileDownloadLinksAreRefusedOrReachTheOpenerAsOneUntouchedArgument)
{
    struct HostileLink
    {
        const char* downloadUrl;
        bool opens;
    };

    const HostileLink links[] = {
        { "https://dl.example/$(kestro-pwned)", true },
        { "https://dl.example/x;kestro-pwned", true },
        { "https://dl.example/x';kestro-pwned;'", true },
        { "https://dl.example/x&&kestro-pwned&", true },
        { "https://dl.example/$PATH", true },
        { "https://dl.example/`kestro-pwned`", false },
        { "https://dl.example/\"$(kestro-pwned)\"", false },
        { "https://dl.example/\";kestro-pwned;\"", false },
        { "https://dl.example/a $(kestro-pwned)", false },
        { "https://dl.example/a\nkestro-pwned", false },
        { "https://dl.example/a|kestro-pwned", false },
    };

    juce::StringArray opened;

    // Clicked as the user does, in the dialog the update check opens.
    for (const auto& hostile : links)
    {
        UpdateComponent content ("1.7.0", hostile.downloadUrl);
        auto* link = dynamic_cast<juce::Button*> (content.getChildComponent (1));
        ASSERT_NE (link, nullptr);
        link->triggerClick();
        pumpMessagesFor (20);

        if (hostile.opens)
            opened.add (hostile.downloadUrl);
    }

    // Refused links start nothing: after the last expected call no other one comes.
    ASSERT_TRUE (waitForCalls ((size_t) opened.size()));
    pumpMessagesFor (300);

    juce::StringArray recorded;
    for (const auto& arguments : recordedCalls())
    {
        ASSERT_EQ (arguments.size(), 1) << arguments.joinIntoString (" | ");
        recorded.add (arguments[0]);
    }

    recorded.sort (false);
    opened.sort (false);
    EXPECT_EQ (recorded.joinIntoString ("\n"), opened.joinIntoString ("\n"));
    EXPECT_FALSE (marker().exists()) << "a command named in a link ran";
}

TEST_F (FakeOpener, TheOpenerInheritsNoDescriptorButTheStandardOnes)
{
    // This opener names its process and waits (at most 10 s) to be looked at.
    const auto release = folder.getChildFile ("release");
    writeProgram ("xdg-open", "echo $$ > \"" + calls().getFullPathName() + "/.part\"\n"
                              "mv \"" + calls().getFullPathName() + "/.part\" \"" + calls().getFullPathName() + "/call.pid\"\n"
                              "i=0; while [ ! -e \"" + release.getFullPathName() + "\" ] && [ $i -lt 100 ]; do sleep 0.1; i=$((i+1)); done\n");

    // Descriptors the program holds open without close-on-exec, as its X connection and lock file are.
    const auto heldFile = folder.getChildFile ("held");
    ASSERT_TRUE (heldFile.replaceWithText ("x"));
    const int held = ::open (heldFile.getFullPathName().toRawUTF8(), O_RDONLY);
    int pipeEnds[2] = { -1, -1 };
    ASSERT_GE (held, 0);
    ASSERT_EQ (::pipe (pipeEnds), 0);

    const bool started = DesktopOpener::openLink ("https://dl.example/setup");
    ::close (held);
    ::close (pipeEnds[0]);
    ::close (pipeEnds[1]);
    ASSERT_TRUE (started);
    ASSERT_TRUE (waitForCalls (1));

    // What the opener's own programs would inherit: the shell's descriptors without close-on-exec.
    const auto process = juce::File ("/proc/" + calls().getChildFile ("call.pid").loadFileAsString().trim());
    juce::StringArray inherited;

    for (const auto& fd : process.getChildFile ("fd").findChildFiles (juce::File::findFilesAndDirectories | juce::File::ignoreHiddenFiles, false))
    {
        const auto flags = process.getChildFile ("fdinfo").getChildFile (fd.getFileName()).loadFileAsString()
                               .fromFirstOccurrenceOf ("flags:", false, false).trim().upToFirstOccurrenceOf ("\n", false, false);

        if ((std::strtol (flags.toRawUTF8(), nullptr, 8) & O_CLOEXEC) == 0 && fd.getFileName().getIntValue() > 2)
            inherited.add (fd.getFileName() + " -> " + fd.getLinkedTarget().getFileName());
    }

    // Checked before the release, while the opener certainly still runs.
    EXPECT_TRUE (process.getChildFile ("fd").getChildFile ("1").isSymbolicLink()) << "the descriptors were listed";
    release.create();
    EXPECT_TRUE (inherited.isEmpty()) << inherited.joinIntoString ("; ");
}

TEST_F (FakeOpener, FoldersAreOpenedAsOneArgumentWhateverTheirNames)
{
    const auto hostile = folder.getChildFile ("notes \"$(kestro-pwned)\" ; `kestro-pwned` 'x");
    ASSERT_TRUE (hostile.createDirectory());
    ASSERT_TRUE (DesktopOpener::openFolder (hostile));

    // The release-notes button opens the folder that holds the notes.
    SystemMenuPanel panel;
    panel.documentationButton->triggerClick();

    ASSERT_TRUE (waitForCalls (2));
    pumpMessagesFor (100);

    juce::StringArray recorded;
    for (const auto& arguments : recordedCalls())
    {
        ASSERT_EQ (arguments.size(), 1) << arguments.joinIntoString (" | ");
        recorded.add (arguments[0]);
    }

    recorded.sort (false);
    juce::StringArray expected { hostile.getFullPathName(), SystemMenuPanel::releaseNotesFile().getParentDirectory().getFullPathName() };
    expected.sort (false);
    EXPECT_EQ (recorded.joinIntoString ("\n"), expected.joinIntoString ("\n"));
    EXPECT_FALSE (marker().exists()) << "a command named in a folder's name ran";
}

TEST_F (FakeOpener, AnOpenerThatCannotBeStartedIsReportedAsAFailure)
{
    const auto emptyBin = folder.getChildFile ("empty-bin");
    ASSERT_TRUE (emptyBin.createDirectory());
    const auto withOpener = juce::String (std::getenv ("PATH"));

    struct Case
    {
        bool openerOnPath;
        bool outputClosed; ///< started the way a launcher that closes both outputs starts it
    };

    const Case cases[] = { { false, false }, { false, true }, { true, false }, { true, true } };
    size_t expectedCalls = 0;

    for (const auto& c : cases)
    {
        setenv ("PATH", (c.openerOnPath ? withOpener : emptyBin.getFullPathName()).toRawUTF8(), 1);

        std::fflush (nullptr);
        const int savedOut = ::fcntl (STDOUT_FILENO, F_DUPFD_CLOEXEC, 3);
        const int savedErr = ::fcntl (STDERR_FILENO, F_DUPFD_CLOEXEC, 3);
        ASSERT_GE (savedOut, 0);
        ASSERT_GE (savedErr, 0);

        bool link, folderOpened;
        {
            const juce::ScopeGuard restoreOutput { [&]
                                                   {
                                                       ::dup2 (savedOut, STDOUT_FILENO);
                                                       ::dup2 (savedErr, STDERR_FILENO);
                                                       ::close (savedOut);
                                                       ::close (savedErr);
                                                   } };
            if (c.outputClosed)
            {
                ::close (STDOUT_FILENO);
                ::close (STDERR_FILENO);
            }

            link = DesktopOpener::openLink ("https://dl.example/setup");
            folderOpened = DesktopOpener::openFolder (folder);
        }

        const auto description = juce::String (c.openerOnPath ? "opener on PATH" : "no opener on PATH")
                                 + (c.outputClosed ? ", output closed" : "");
        EXPECT_EQ (link, c.openerOnPath) << description;
        EXPECT_EQ (folderOpened, c.openerOnPath) << description;

        if (c.openerOnPath)
            expectedCalls += 2;
    }

    // What was reported as started did start.
    EXPECT_TRUE (waitForCalls (expectedCalls));
    pumpMessagesFor (100);
    EXPECT_EQ (recordedCalls().size(), expectedCalls);
}
