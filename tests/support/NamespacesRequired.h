#pragma once

#include <juce_core/juce_core.h>

#include <gtest/gtest.h>

#include <cstdlib>

/** Whether a test whose environment is missing (a namespace of its own, a program it runs) must
    fail rather than skip: scripts/test.sh, and so CI, sets KESTRO_REQUIRE_NAMESPACES. */
inline bool namespacesRequired()
{
    const char* value = std::getenv ("KESTRO_REQUIRE_NAMESPACES");
    return value != nullptr && *value != '\0' && juce::String (value) != "0";
}

/** Skips the test when `condition` does not hold, or fails it where namespacesRequired(). */
#define KESTRO_NEEDS(condition, reason)                                     \
    if (! (condition))                                                      \
    {                                                                       \
        if (namespacesRequired())                                           \
            FAIL() << reason << " (required by KESTRO_REQUIRE_NAMESPACES)"; \
        else                                                                \
            GTEST_SKIP() << reason;                                         \
    }
