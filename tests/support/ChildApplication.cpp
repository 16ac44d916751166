/*
 * Drives a spawned copy of the application through X11 and the xdotool command: it finds the
 * child's visible windows by its process id, waits for one to appear, sends each the close request
 * a window manager sends, and clicks inside the titled main window. Each lookup runs a fresh
 * xdotool search, so it shows only what exists at that moment. environmentWithHome builds the
 * overrides the constructor passes to the child.
 */
#include "ChildApplication.h"

#include <X11/Xlib.h>

juce::StringPairArray ChildApplication::environmentWithHome (const juce::File& home)
{
    const auto alsaConfig = home.getChildFile ("empty-alsa.conf");
    // The ALSA config is an empty file, so the child reads no sound-card definitions.
    alsaConfig.create();

    juce::StringPairArray environment;
    environment.set ("HOME", home.getFullPathName());
    environment.set ("ALSA_CONFIG_PATH", alsaConfig.getFullPathName());
    environment.set ("JACK_DEFAULT_SERVER", "kestro-tests-no-server");
    return environment;
}

juce::StringArray ChildApplication::_findWindows()
{
    // JUCE marks its windows with _NET_WM_PID, which xdotool searches by.
    juce::ChildProcess search;
    if (! search.start ("xdotool search --onlyvisible --pid " + juce::String (process.getPid()), juce::ChildProcess::wantStdOut))
        return {};

    return juce::StringArray::fromLines (search.readAllProcessOutput().trim());
}

bool ChildApplication::waitForWindow (int timeoutMs)
{
    const auto deadline = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMs;

    // If the child exits before any window appears, this returns false without waiting out the
    // timeout.
    while (process.isRunning())
    {
        if (! _findWindows().isEmpty())
            return true;

        // The deadline is checked after the search, so even a zero timeout gets one search.
        if (juce::Time::getMillisecondCounter() >= deadline)
            return false;

        juce::Thread::sleep (50);
    }

    return false;
}

bool ChildApplication::closeWindows()
{
    const auto windows = _findWindows();
    // The display is opened for this call only, and closed on every path out.
    auto* display = XOpenDisplay (nullptr);
    if (display == nullptr || windows.isEmpty())
    {
        if (display != nullptr)
            XCloseDisplay (display);
        return false;
    }

    const Atom protocols = XInternAtom (display, "WM_PROTOCOLS", False);
    const Atom deleteWindow = XInternAtom (display, "WM_DELETE_WINDOW", False);

    for (auto& id : windows)
    {
        XEvent event {};
        event.xclient.type = ClientMessage;
        // xdotool prints window ids in decimal, which is read here as the X Window value.
        event.xclient.window = (Window) id.getLargeIntValue();
        event.xclient.message_type = protocols;
        event.xclient.format = 32;
        // A WM_PROTOCOLS message carrying the WM_DELETE_WINDOW atom is the client message a window
        // manager sends for the close button.
        event.xclient.data.l[0] = (long) deleteWindow;
        event.xclient.data.l[1] = CurrentTime;
        XSendEvent (display, event.xclient.window, False, NoEventMask, &event);
    }

    XFlush (display);
    XCloseDisplay (display);
    // True means the requests were sent, not that any window closed.
    return true;
}

bool ChildApplication::click (int x, int y)
{
    // The main window, by its title: a tooltip is a window of the program too, and may come first.
    juce::ChildProcess search;
    // The name pattern "." matches only windows with a non-empty title, which leaves out untitled
    // tooltips.
    if (! search.start ("xdotool search --onlyvisible --pid " + juce::String (process.getPid()) + " --name .",
                        juce::ChildProcess::wantStdOut))
        return false;

    const auto windows = juce::StringArray::fromLines (search.readAllProcessOutput().trim());
    if (windows.isEmpty() || windows[0].isEmpty())
        return false;

    // The pointer then leaves for the screen's corner, so that no tooltip of the button stands
    // over it at the next click.
    juce::ChildProcess xdotool;
    // The coordinates are relative to that window, not to the screen.
    if (! xdotool.start (juce::StringArray { "xdotool", "mousemove", "--window", windows[0], juce::String (x),
                                             juce::String (y), "click", "1", "mousemove", "0", "0" }))
        return false;

    return xdotool.waitForProcessToFinish (10000) && xdotool.getExitCode() == 0;
}
