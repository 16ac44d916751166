// Start-up and shutdown of the application object in the test process, with virtual devices and
// a temporary settings folder.

#include "MessagePump.h"
#include "RecordingMidiPortProvider.h"
#include "VirtualDeviceRegistry.h"

#include "app/InstrumentsStandaloneApplication.h"
#include "app/MainWindow.h"
#include "audio/StandaloneProcessor.h"
#include "gui/UsbPluginAudioProcessorEditor.h"
#include "lookandfeel/KestroLookAndFeel.h"
#include "settings/AttributeObserver.h"

#include <gtest/gtest.h>

namespace
{
/** The application with the quit request recorded instead of stopping the test's message loop. */
class TestApplication : public InstrumentsStandaloneApplication
{
public:
    using InstrumentsStandaloneApplication::InstrumentsStandaloneApplication;

    // Counts instead of quitting, so a test can see how often the quit hook was reached. Each of
    // the two close paths in ClosingTheWindowAsksTheApplicationToQuit adds one, giving 2.
    void systemRequestedQuit() override { ++quitRequests; }

    // Starts at zero for each application object the fixture makes, so the counts never carry over
    // between tests.
    int quitRequests = 0;
};

bool themeIsInstalled()
{
    // The theme counts as installed only while the process-wide default look-and-feel is a
    // KestroLookAndFeel; any other default, including the framework's own, reads as released.
    return dynamic_cast<KestroLookAndFeel*> (&juce::LookAndFeel::getDefaultLookAndFeel()) != nullptr;
}

/** Writes down what the shutdown has done at the moments the editor and the processor go. */
class ShutdownRecorder : public juce::ComponentListener,
                         public AttributeObserver
{
public:
    // The handler is held by reference, not copied, so the entry written in detachAttribute reads
    // the thread state at the moment the processor's settings go.
    ShutdownRecorder (const juce::File& config, AudioDeviceHandler& meterHandler)
        : configFile (config), handler (meterHandler) {}

    // Fires as the editor is being deleted. Whether config.xml exists at this moment tells whether
    // the shutdown wrote the settings before taking the editor down.
    void componentBeingDeleted (juce::Component&) override
    {
        log.add (juce::String ("editor deleted: config.xml ") + (configFile.existsAsFile() ? "written" : "missing")
                 + ", theme " + (themeIsInstalled() ? "installed" : "released"));
    }

    // Nothing is recorded on a change; the recorder observes the attribute only to be told through
    // detachAttribute when it is destroyed.
    void onAttributeChanged (AttributeChangedEvent&) override {}

    // The processor's settings are destroyed after its destructor body has run.
    void detachAttribute (juce::WeakReference<Attribute> attribute) override
    {
        // By the time this runs, the handler thread has to be stopped and the theme released for
        // the expected log to match.
        log.add (juce::String ("processor deleted: handler thread ") + (handler.isThreadRunning() ? "running" : "stopped")
                 + ", theme " + (themeIsInstalled() ? "installed" : "released"));
        // The base class still does its own detaching, so the attribute's bookkeeping ends as it
        // would without the recorder.
        AttributeObserver::detachAttribute (attribute);
    }

    // One line per event, in the order the events happened; the test compares the whole array, so
    // both the order and the exact wording matter.
    juce::StringArray log;

private:
    juce::File configFile;
    AudioDeviceHandler& handler;
};

class ApplicationLifecycle : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Without a primary display no window can be made, so the test is skipped rather than
        // failed.
        if (juce::Desktop::getInstance().getDisplays().getPrimaryDisplay() == nullptr)
            GTEST_SKIP() << "needs an X display (run under xvfb-run)";

        // createTempFile only picks an unused name; it becomes the folder that stands in for the
        // settings home, and config.xml is expected to land under it.
        folder = juce::File::createTempFile ("kestro-app");
        ASSERT_TRUE (folder.createDirectory());

        // The device names are the ones that later tests look up with findOpenDevice; the input
        // has 2 channels and the output 6.
        devices.addDevice (VirtualDeviceDescription::input ("Studio Interface", 2));
        devices.addDevice (VirtualDeviceDescription::output ("KM7-Solvin Output", 6));

        // One listed MIDI port, so FindsTheMeterAndItsMidiPortThroughTheContext can expect exactly
        // one open.
        midiPorts->setPorts ({ "KM7-Solvin MIDI 1" });
        app = std::make_unique<TestApplication> (ApplicationContext { folder, devices.makeFactory(), midiPorts, {} });
    }

    void TearDown() override
    {
        // The application is destroyed while its settings folder still exists; only after that is
        // the folder removed.
        app.reset();
        folder.deleteRecursively();
    }

    juce::File folder;
    VirtualDeviceRegistry devices;
    // Shared between the fixture and the application's context, so the tests can read getNumOpens
    // from the same provider the application uses.
    std::shared_ptr<RecordingMidiPortProvider> midiPorts = std::make_shared<RecordingMidiPortProvider>();
    std::unique_ptr<TestApplication> app;
};

TEST_F (ApplicationLifecycle, StartsHandlerAfterASecondAndShutsDownInOrder)
{
    app->initialise ({});
    auto* window = app->getMainWindow();
    ASSERT_NE (window, nullptr);
    ASSERT_NE (window->processor, nullptr);
    ASSERT_NE (window->editor, nullptr);
    EXPECT_TRUE (themeIsInstalled());

    auto& handler = window->processor->deviceHandler;
    // Right after initialise the handler thread is not running yet; it has to start within the
    // next 5 seconds of message pumping.
    EXPECT_FALSE (handler.isThreadRunning());
    EXPECT_TRUE (pumpMessagesUntil ([&] { return handler.isThreadRunning(); }, 5000));

    // Made on the stack after start-up. It has to outlive shutdown(), which is the call that fires
    // both callbacks.
    ShutdownRecorder recorder (app->configFile, handler);
    window->editor->addComponentListener (&recorder);
    window->processor->solvinConnected.addAttributeObserver (&recorder);

    // config.xml is missing before shutdown, so finding it written in the log and afterwards shows
    // that the shutdown wrote it.
    ASSERT_FALSE (app->configFile.exists());
    app->shutdown();

    EXPECT_EQ (app->getMainWindow(), nullptr);
    // Expected order: the editor goes first, with the settings already written and the theme still
    // in place. The processor goes second, after the handler thread has stopped and the theme has
    // been released.
    EXPECT_EQ (recorder.log, juce::StringArray ({ "editor deleted: config.xml written, theme installed",
                                                  "processor deleted: handler thread stopped, theme released" }));
    EXPECT_FALSE (themeIsInstalled());
    EXPECT_EQ (app->configFile, folder.getChildFile ("Kestro/Vantrel/config.xml"));
    EXPECT_TRUE (app->configFile.existsAsFile());
}

TEST_F (ApplicationLifecycle, TheDisplaysEndSavesAndClosesTheDevicesButLeavesTheWindowAlone)
{
    app->initialise ({});
    auto* window = app->getMainWindow();
    auto& handler = window->processor->deviceHandler;

    // The handler has to reach DeviceReady before Routing is requested. The state is set directly
    // and notify() wakes the thread so it acts on the request.
    ASSERT_TRUE (pumpMessagesUntil ([&] { return handler.deviceState == DeviceState::DeviceReady; }, 10000));
    handler.requestedState = DeviceState::Routing;
    handler.notify();
    ASSERT_TRUE (pumpMessagesUntil ([&] { return handler.deviceState == DeviceState::Routing; }, 10000));
    ASSERT_NE (devices.findOpenDevice ("Studio Interface"), nullptr);
    ASSERT_NE (devices.findOpenDevice ("KM7-Solvin Output"), nullptr);

    // Expected to save both settings files and close both devices, so afterwards neither name is
    // found open.
    app->displayEnded();

    EXPECT_TRUE (app->configFile.existsAsFile());
    EXPECT_TRUE (app->globalConfigFile.existsAsFile());
    EXPECT_EQ (devices.findOpenDevice ("Studio Interface"), nullptr);
    EXPECT_EQ (devices.findOpenDevice ("KM7-Solvin Output"), nullptr);
    EXPECT_FALSE (handler.isThreadRunning());

    // Taking these down would speak to a display that is gone.
    ASSERT_EQ (app->getMainWindow(), window);
    // The window and its editor are still in place after displayEnded, so the shutdown below still
    // has to take them down.
    EXPECT_TRUE (window->isOnDesktop());
    EXPECT_NE (window->editor, nullptr);

    app->shutdown();
}

TEST_F (ApplicationLifecycle, FindsTheMeterAndItsMidiPortThroughTheContext)
{
    app->initialise ({});
    auto& handler = app->getMainWindow()->processor->deviceHandler;

    // Waits first for the device, then for the MIDI output, which is found through the provider
    // handed in by the fixture.
    EXPECT_TRUE (pumpMessagesUntil ([&] { return handler.deviceState == DeviceState::DeviceReady; }, 10000));
    EXPECT_TRUE (pumpMessagesUntil ([&] { return handler.hasMidiOutput(); }, 5000));
    EXPECT_EQ (midiPorts->getNumOpens(), 1);
    app->shutdown();
}

TEST_F (ApplicationLifecycle, ClosingTheWindowAsksTheApplicationToQuit)
{
    app->initialise ({});
    // Both close paths are called in turn; each has to reach systemRequestedQuit once.
    app->getMainWindow()->userTriedToCloseWindow();
    app->getMainWindow()->closeButtonPressed();
    EXPECT_EQ (app->quitRequests, 2);
    app->shutdown();
}

TEST_F (ApplicationLifecycle, ShowsTheWindowAtTheOriginWhenNoScreenIsListedAtThatMoment)
{
    // The screen list goes empty after the start-up has found its display: while the processor
    // opens its devices on the message thread, before the editor and the window are set up. (The
    // framework hands its list out read-only; it is put back as it was.)
    auto& displays = const_cast<juce::Displays&> (juce::Desktop::getInstance().getDisplays());
    // A copy of the list is kept so it can be put back. The scope guard restores it even when an
    // ASSERT returns early.
    const auto listed = displays.displays;
    const auto restore = [&] { displays.displays = listed; };
    const juce::ScopeGuard restoreAtEnd { restore };

    auto virtualTypes = devices.makeFactory();
    app = std::make_unique<TestApplication> (ApplicationContext {
        folder,
        [&displays, virtualTypes]
        {
            // The device-type factory serves as a hook here. Called on the message thread, it
            // empties the screen list and then returns the virtual types as before.
            if (juce::MessageManager::getInstance()->isThisTheMessageThread())
                displays.displays.clear();

            return virtualTypes();
        },
        midiPorts,
        {} });

    app->initialise ({});
    // If the list was not emptied, the factory was not called on the message thread and the case
    // under test never happened.
    ASSERT_TRUE (displays.displays.isEmpty()) << "the list was emptied in time";
    auto* window = app->getMainWindow();
    ASSERT_NE (window, nullptr);
    EXPECT_TRUE (window->isVisible());
    EXPECT_TRUE (window->isOnDesktop());
    // Placed at (0, 0) with its own size: with no screen listed there is no display to centre the
    // window on.
    EXPECT_EQ (window->getBounds(), juce::Rectangle<int> (0, 0, window->getWidth(), window->getHeight()));
    // The editor keeps its fixed width of 220 even without a display.
    EXPECT_EQ (window->editor->getWidth(), 220);

    // Restored before shutdown, so the shutdown runs with the screens listed again.
    restore();
    app->shutdown();
}

TEST_F (ApplicationLifecycle, ShowsAFixedSizeWindowWithMinimiseAndCloseOnly)
{
    app->initialise ({});
    auto* window = app->getMainWindow();

    EXPECT_TRUE (window->isVisible());
    EXPECT_TRUE (window->isOnDesktop());
    // The window shows the editor itself as its content at a fixed size of 220 by 300, with a
    // native title bar and no resizing.
    EXPECT_EQ (window->getName(), "Kestro Vantrel Standalone");
    EXPECT_EQ (window->getContentComponent(), window->editor.get());
    EXPECT_EQ (window->editor->getBounds().getWidth(), 220);
    EXPECT_EQ (window->editor->getBounds().getHeight(), 300);
    EXPECT_TRUE (window->isUsingNativeTitleBar());
    EXPECT_FALSE (window->isResizable());

    const int flags = window->getDesktopWindowStyleFlags();
    // The window style flags allow only minimise and close; maximise, resizing and a drop shadow
    // are all expected to be off.
    EXPECT_NE (flags & juce::ComponentPeer::windowHasMinimiseButton, 0);
    EXPECT_NE (flags & juce::ComponentPeer::windowHasCloseButton, 0);
    EXPECT_EQ (flags & juce::ComponentPeer::windowHasMaximiseButton, 0);
    EXPECT_EQ (flags & juce::ComponentPeer::windowIsResizable, 0);
    EXPECT_EQ (flags & juce::ComponentPeer::windowHasDropShadow, 0);

    auto* display = juce::Desktop::getInstance().getDisplays().getDisplayForRect (window->getScreenBounds());
    ASSERT_NE (display, nullptr);
    // Horizontally centred on the display that holds the window, within one pixel to allow for
    // rounding an odd difference.
    EXPECT_LE (std::abs (window->getScreenBounds().getCentreX() - display->userArea.getCentreX()), 1);

    // A picture of the window for a person to look at.
    const auto snapshot = window->createComponentSnapshot (window->getLocalBounds());
    EXPECT_EQ (snapshot.getWidth(), window->getWidth());
    // The picture goes to the current working directory. JUCE's FileOutputStream appends to an
    // existing file, so an old picture is deleted first.
    const auto picture = juce::File::getCurrentWorkingDirectory().getChildFile ("main-window.png");
    picture.deleteFile();
    juce::FileOutputStream out (picture);
    EXPECT_TRUE (juce::PNGImageFormat().writeImageToStream (snapshot, out));

    app->shutdown();
}
} // namespace
