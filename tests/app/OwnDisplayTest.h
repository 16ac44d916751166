#pragma once

#include "support/NamespacesRequired.h"
#include "support/XvfbServer.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

/** Tests that start X servers of their own (XvfbServer), each at a number it chooses. They skip
    where that cannot be done safely (no Xvfb, or the test not run through
    in-private-namespace.sh --network --displays, as CTest runs it), except where
    KESTRO_REQUIRE_NAMESPACES=1 (scripts/test.sh, and so CI): there they fail. DISPLAY is put back
    as it was, and the test's folder removed. */
class OwnDisplayTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (const char* display = std::getenv ("DISPLAY"))
            previousDisplay = display;

        KESTRO_NEEDS (XvfbServer::isInstalled(), "needs Xvfb");
        KESTRO_NEEDS (XvfbServer::displaysArePrivate(),
                      "needs a /tmp and a network namespace of its own "
                      "(run it through in-private-namespace.sh --network --displays, as CTest does)");

        ASSERT_TRUE (folder.createDirectory());
    }

    void TearDown() override
    {
        if (previousDisplay.has_value())
            ::setenv ("DISPLAY", previousDisplay->c_str(), 1);
        else
            ::unsetenv ("DISPLAY");

        folder.deleteRecursively();
    }

    const juce::File folder { juce::File::createTempFile ("kestro-display") };

private:
    std::optional<std::string> previousDisplay;
};
