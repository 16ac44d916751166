#pragma once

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

        const char* required = std::getenv ("KESTRO_REQUIRE_NAMESPACES");
        const bool mustRun = required != nullptr && std::string (required) == "1";
        const char* missing = nullptr;
        if (! XvfbServer::isInstalled())
            missing = "needs Xvfb";
        else if (! XvfbServer::displaysArePrivate())
            missing = "needs a /tmp and a network namespace of its own "
                      "(run it through in-private-namespace.sh --network --displays, as CTest does)";

        if (missing != nullptr)
        {
            if (mustRun)
                FAIL() << missing << " (required by KESTRO_REQUIRE_NAMESPACES)";
            else
                GTEST_SKIP() << missing;
        }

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
