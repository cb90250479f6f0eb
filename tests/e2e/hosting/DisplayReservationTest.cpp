#include "DisplayReservation.h"
#include "ChildProcess.h"

#include <gtest/gtest.h>
#include <xcb/xcb.h>

#include <optional>

namespace kazami::e2e {
namespace {

// Long enough for an X server on a loaded machine to see the number is
// taken and give up; one that took the number would run on far past it.
constexpr int RefusalTimeoutMs = 20000;

// A reserved number is one that X servers see as taken, that no client
// reaches a server on, and that two reservations never share.
TEST(DisplayReservationTest, NoServerTakesTheNumberAndNoClientReachesOne)
{
    const DisplayReservation first;
    const DisplayReservation second;
    ASSERT_TRUE(first.held());
    ASSERT_TRUE(second.held());
    EXPECT_NE(first.display(), second.display());

    ChildProcess server("Xvfb", {first.display(), "-nolisten", "tcp"});
    const std::optional<int> status = server.waitForExit(RefusalTimeoutMs);
    ASSERT_TRUE(status) << "an X server took the reserved display " << first.display();
    EXPECT_NE(*status, 0) << server.standardError();

    xcb_connection_t* connection = xcb_connect(first.display().c_str(), nullptr);
    EXPECT_NE(xcb_connection_has_error(connection), 0) << "a client reached a server on " << first.display();
    xcb_disconnect(connection);
}

} // namespace
} // namespace kazami::e2e
