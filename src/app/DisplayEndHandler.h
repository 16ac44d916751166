#pragma once

#include <juce_core/juce_core.h>

#include <functional>

/** The end of the program's connection to the X display, taken as the system's quit request. At
    the end of an X session the X server may end before any quit request reaches a program that
    speaks no session protocol.

    Xlib reports the end through its I/O error handler and ends the process with exit() once that
    handler returns. The framework's handler only asks the message loop to stop and returns: nothing
    is saved, and exit() runs the static destructors while the audio libraries' threads may still
    call into what they tear down. This handler takes its place and never returns into Xlib: it
    says on standard error that the display has ended, runs `onEnd` (the shutdown as far as it goes
    without a display) on the message thread, and ends the process at once (_exit) with status 1.
    A long jump out of the handler is no simpler and would leave the frames between (Xlib's and the
    framework's, with their locks) half done.

    `onEnd` must not use the display: on a broken connection an Xlib call may call the handler
    again, and once Xlib's request buffer is full it fails inside Xlib. A call of the handler made
    meanwhile on the same thread ends the process at once; one on another thread waits for the
    first to end it. Should the first call come on another thread than the message thread (the
    framework speaks to the display only there), the process ends without `onEnd`.

    One per process; made and destroyed on the message thread, after the framework has installed
    its own handler (when its desktop is first used), which comes back at destruction. */
class DisplayEndHandler
{
public:
    /** programName begins the line on standard error. */
    DisplayEndHandler (const juce::String& programName, std::function<void()> onEnd);
    ~DisplayEndHandler();

    JUCE_DECLARE_NON_COPYABLE (DisplayEndHandler)
};
