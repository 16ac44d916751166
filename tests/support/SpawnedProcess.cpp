/*
 * Runs another program as a child for a test. The constructor resolves the program on PATH, builds
 * the environment and argv before forking, then execs with stdin from /dev/null and with stdout
 * and stderr written to outputFile. isRunning reaps the child with a non-blocking waitpid and
 * caches its exit code. sendSignal, stop and waitForExit all go through isRunning, and the
 * destructor stops the child with a 5 s grace.
 */
#include "SpawnedProcess.h"

#include <csignal>
#include <fcntl.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

SpawnedProcess::SpawnedProcess (const juce::StringArray& arguments, const juce::StringPairArray& environmentOverrides,
                                const juce::File& output)
    : outputFile (output)
{
    const auto program = findProgram (arguments[0]);
    if (program.isEmpty())
        return;

    // Overrides replace inherited variables by key: an inherited PATH is dropped when the
    // overrides contain PATH, and the overrides are appended after everything else.
    juce::StringArray environment;
    for (char** entry = environ; *entry != nullptr; ++entry)
    {
        const juce::String line (*entry);
        if (! environmentOverrides.containsKey (line.upToFirstOccurrenceOf ("=", false, false)))
            environment.add (line);
    }
    for (auto& key : environmentOverrides.getAllKeys())
        environment.add (key + "=" + environmentOverrides[key]);

    // Everything the child needs is made before fork: between fork and exec a child of a threaded
    // process may only make system calls.
    std::vector<char*> envp;
    for (auto& line : environment)
        envp.push_back (const_cast<char*> (line.toRawUTF8()));
    envp.push_back (nullptr);

    std::vector<char*> argv;
    // argv[0] is the resolved path because execve does no PATH search.
    argv.push_back (const_cast<char*> (program.toRawUTF8()));
    for (int i = 1; i < arguments.size(); ++i)
        argv.push_back (const_cast<char*> (arguments[i].toRawUTF8()));
    argv.push_back (nullptr);

    const int input = ::open ("/dev/null", O_RDONLY | O_CLOEXEC);
    const int out = ::open (outputFile.getFullPathName().toRawUTF8(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    const pid_t parent = ::getpid();

    if (input >= 0 && out >= 0)
    {
        pid = ::fork();

        if (pid == 0)
        {
            ::prctl (PR_SET_PDEATHSIG, SIGTERM);
            if (::getppid() != parent)
                ::_exit (127);

            ::dup2 (input, 0);
            ::dup2 (out, 1);
            ::dup2 (out, 2);
            ::syscall (SYS_close_range, 3u, ~0u, 0u);
            ::execve (argv[0], argv.data(), envp.data());
            ::_exit (127);
        }
    }

    if (input >= 0)
        ::close (input);
    if (out >= 0)
        ::close (out);
}

SpawnedProcess::~SpawnedProcess()
{
    stop (5000);
}

juce::String SpawnedProcess::findProgram (const juce::String& name)
{
    // A name containing a slash is taken as a path and checked only for existence. Otherwise the
    // first executable file found in a non-empty PATH entry wins.
    if (name.containsChar ('/'))
        return juce::File (name).existsAsFile() ? name : juce::String();

    for (auto& folder : juce::StringArray::fromTokens (juce::SystemStats::getEnvironmentVariable ("PATH", {}), ":", {}))
    {
        const juce::File candidate (juce::File (folder).getChildFile (name));
        if (folder.isNotEmpty() && candidate.existsAsFile() && ::access (candidate.getFullPathName().toRawUTF8(), X_OK) == 0)
            return candidate.getFullPathName();
    }

    return {};
}

bool SpawnedProcess::isRunning()
{
    if (pid <= 0 || exited)
        return false;

    int status = 0;
    const auto result = ::waitpid (pid, &status, WNOHANG);
    if (result == 0)
        return true;

    exited = true;
    // An exit by signal, or a waitpid error, is recorded as -1.
    exitCode = (result == pid && WIFEXITED (status)) ? WEXITSTATUS (status) : -1;
    return false;
}

bool SpawnedProcess::sendSignal (int signalNumber)
{
    return isRunning() && ::kill (pid, signalNumber) == 0;
}

bool SpawnedProcess::stop (int timeoutMs)
{
    if (! isRunning())
        return true;

    ::kill (pid, SIGTERM);
    if (waitForExit (timeoutMs))
        return true;

    ::kill (pid, SIGKILL);
    waitForExit (5000);
    return false;
}

bool SpawnedProcess::waitForExit (int timeoutMs)
{
    // Polls every 5 ms against the 32-bit millisecond counter.
    const auto deadline = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMs;

    while (isRunning())
    {
        if (juce::Time::getMillisecondCounter() >= deadline)
            return false;

        juce::Thread::sleep (5);
    }

    return true;
}

bool SpawnedProcess::hasWrittenLine (const juce::String& prefix) const
{
    // Rereads the whole output on each call, and a prefix matches only at the start of a line.
    for (auto& line : juce::StringArray::fromLines (readOutput()))
        if (line.startsWith (prefix))
            return true;

    return false;
}
