#include "DisplayEndHandler.h"

#include <juce_events/juce_events.h>

#include <X11/Xlib.h>

#include <atomic>
#include <cstdio>
#include <iostream>
#include <unistd.h>

namespace
{
// Set and cleared by the constructor and destructor on the message thread, while the display is
// there; read by the handler, which Xlib calls on the thread that meets the end.
juce::String s_programName;
std::function<void()> s_onEnd;
XIOErrorHandler s_previousHandler = nullptr;

// Which call of the handler came first, and on which thread (see the class comment).
std::atomic<bool> s_ending { false };
thread_local bool t_ending = false;

int onConnectionEnded (Display* display)
{
    if (s_ending.exchange (true))
    {
        if (! t_ending)
            for (;;)
                ::pause();
    }
    else
    {
        t_ending = true;

        // Xlib keeps the name it connected with; reading it makes no request.
        std::cerr << s_programName << ": the connection to the X display \"" << DisplayString (display)
                  << "\" has ended; the program quits." << std::endl;

        if (s_onEnd && juce::MessageManager::existsAndIsCurrentThread())
            s_onEnd();
    }

    // Never back into Xlib (see the class comment), and no static destructors: threads of the
    // audio servers' libraries and the update check may still run.
    std::fflush (nullptr);
    ::_exit (1);
}
} // namespace

DisplayEndHandler::DisplayEndHandler (const juce::String& programName, std::function<void()> onEnd)
{
    jassert (! s_onEnd); // one per process

    s_programName = programName;
    s_onEnd = std::move (onEnd);
    s_previousHandler = XSetIOErrorHandler (onConnectionEnded);
}

DisplayEndHandler::~DisplayEndHandler()
{
    XSetIOErrorHandler (s_previousHandler);
    s_previousHandler = nullptr;
    s_onEnd = nullptr;
    s_programName = {};
}
