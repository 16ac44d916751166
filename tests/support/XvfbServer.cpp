#include "XvfbServer.h"

XvfbServer::XvfbServer (int displayNumber, const juce::File& folder, int startDelayMs)
    : number (displayNumber),
      readyFile (folder.getChildFile ("xvfb-" + juce::String (displayNumber) + ".ready"))
{
    if (! displaysArePrivate())
        return;

    readyFile.deleteFile();

    // Xvfb writes the display number to descriptor 3 once it accepts connections; the shell's
    // exec keeps the process, so the SIGTERM reaches the server itself.
    const auto delay = juce::String::formatted ("%d.%03d", startDelayMs / 1000, startDelayMs % 1000);
    const juce::StringArray command { "sh", "-c",
                                      "sleep \"$1\" && exec Xvfb \":$2\" -displayfd 3 -screen 0 1280x1024x24 "
                                      "-nolisten tcp 3>\"$3\"",
                                      "xvfb", delay, juce::String (number), readyFile.getFullPathName() };
    process = std::make_unique<SpawnedProcess> (command, juce::StringPairArray(),
                                                folder.getChildFile ("xvfb-" + juce::String (number) + ".log"));
}

XvfbServer::~XvfbServer()
{
    stop (5000);
}

bool XvfbServer::displaysArePrivate()
{
    // in-private-namespace.sh --displays names its mounts; a network namespace of one's own has
    // only the loopback.
    juce::StringPairArray sources;
    for (auto& line : juce::StringArray::fromLines (juce::File ("/proc/self/mountinfo").loadFileAsString()))
    {
        const auto fields = juce::StringArray::fromTokens (line, " ", {});
        const auto separator = fields.indexOf ("-");
        if (fields.size() > 4 && separator > 4 && separator + 2 < fields.size())
            sources.set (fields[4], fields[separator + 2]);
    }

    const bool ownFolders = sources["/tmp"] == "kestro-tmp"
                            && (! juce::File ("/var/lib/xkb").isDirectory() || sources["/var/lib/xkb"] == "kestro-xkb");

    int interfaces = 0;
    bool onlyLoopback = true;
    for (auto& line : juce::StringArray::fromLines (juce::File ("/proc/net/dev").loadFileAsString()))
    {
        if (! line.containsChar (':'))
            continue;

        ++interfaces;
        onlyLoopback = onlyLoopback && line.upToFirstOccurrenceOf (":", false, false).trim() == "lo";
    }

    return ownFolders && interfaces > 0 && onlyLoopback;
}

bool XvfbServer::isInstalled()
{
    return SpawnedProcess::findProgram ("Xvfb").isNotEmpty();
}

bool XvfbServer::waitUntilReady (int timeoutMs)
{
    const auto deadline = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMs;

    while (process != nullptr && process->isRunning())
    {
        if (readyFile.loadFileAsString().endsWithChar ('\n'))
            return true;

        if (juce::Time::getMillisecondCounter() >= deadline)
            return false;

        juce::Thread::sleep (10);
    }

    return false;
}
