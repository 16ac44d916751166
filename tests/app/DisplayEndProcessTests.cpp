// The real application binary on an X display of the test's own, whose server then ends under it,
// as at the end of an X session.

#include "OwnDisplayTest.h"

#include "support/ChildApplication.h"

#include <csignal>

namespace
{
using DisplayEnd = OwnDisplayTest;

TEST_F (DisplayEnd, IsAQuitThatSavesBothSettingsFilesAndEndsWithAFailureStatus)
{
    XvfbServer server (1, folder);
    ASSERT_TRUE (server.waitUntilReady (15000)) << server.readOutput();

    // The test's own X clients (xdotool, in ChildApplication) find the display through DISPLAY.
    ::setenv ("DISPLAY", server.getName().toRawUTF8(), 1);
    auto environment = ChildApplication::environmentWithHome (folder);
    environment.set ("DISPLAY", server.getName());

    ChildApplication app (KESTRO_APP_BINARY, environment, folder.getChildFile ("app.log"));
    ASSERT_TRUE (app.waitForWindow (15000)) << app.readOutput();

    const auto settings = folder.getChildFile (".config/Kestro/Vantrel");
    ASSERT_FALSE (settings.getChildFile ("config.xml").exists());
    ASSERT_FALSE (settings.getChildFile ("globalconfig.xml").exists());

    ASSERT_TRUE (server.stop (10000)) << server.readOutput();

    // -1 would be a death by signal (an abort) or no end at all.
    EXPECT_EQ (app.waitForExit (15000), 1) << app.readOutput();
    EXPECT_TRUE (app.readOutput().contains ("the connection to the X display \":1\" has ended")) << app.readOutput();
    EXPECT_FALSE (app.readOutput().contains ("pure virtual")) << app.readOutput();

    const auto config = juce::parseXML (settings.getChildFile ("config.xml"));
    ASSERT_NE (config, nullptr) << app.readOutput();
    ASSERT_NE (config->getChildByName ("Processor"), nullptr);
    EXPECT_EQ (config->getChildByName ("Processor")->getChildByName ("ChannelMapping")->getAllSubText(), "0,1,2,3,4,5");

    const auto global = juce::parseXML (settings.getChildFile ("globalconfig.xml"));
    ASSERT_NE (global, nullptr) << app.readOutput();
}
} // namespace
