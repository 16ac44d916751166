// The program's own first connection to the X display, against X servers of the test's own.

#include "OwnDisplayTest.h"

#include "app/DisplayConnection.h"

namespace
{
using DisplayConnectionTest = OwnDisplayTest;

TEST_F (DisplayConnectionTest, ADisplayThatAppearsHalfASecondLateIsConnectedBeforeTheDeadline)
{
    XvfbServer server (5, folder, 500);
    ::setenv ("DISPLAY", server.getName().toRawUTF8(), 1);

    const DisplayConnection display (15000);

    EXPECT_TRUE (display.isOpen()) << server.readOutput();
    EXPECT_EQ (display.getName().toStdString(), ":5");
}

TEST_F (DisplayConnectionTest, AnEmptyDisplayVariableMeansTheFrameworksDefault)
{
    // As the framework reads it: ":0.0" when DISPLAY is unset or empty.
    XvfbServer server (0, folder);
    ASSERT_TRUE (server.waitUntilReady (15000)) << server.readOutput();

    for (const char* value : { "", static_cast<const char*> (nullptr) })
    {
        SCOPED_TRACE (value == nullptr ? "unset" : "empty");

        if (value != nullptr)
            ::setenv ("DISPLAY", value, 1);
        else
            ::unsetenv ("DISPLAY");

        const DisplayConnection display (5000);
        EXPECT_EQ (display.getName().toStdString(), ":0.0");
        EXPECT_TRUE (display.isOpen());
    }
}
} // namespace
