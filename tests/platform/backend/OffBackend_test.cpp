/*
 * Checks the backend that MakeOffBackend returns: calls from the EveryBackendCall list fail one
 * Poll after they start, and plain getters give empty answers at once.
 */
#include <gtest/gtest.h>

#include "platform/backend/EveryCall.h"
#include "platform/backend/OfflineTransport.h"

namespace {

TEST(OffBackend, EveryCallFailsWithNoNetworkOnTheNextFrame) {
    auto backend = MakeOffBackend();
    for (const auto& call : EveryBackendCall()) {
        SCOPED_TRACE(call.name);
        // The call returns a watch that can be asked again later, so the same call is checked
        // before and after the Poll.
        auto watch = call.start(*backend);
        EXPECT_FALSE(watch().done) << "completed inside the call that started it";
        backend->Poll();
        EXPECT_TRUE(watch().done);
        EXPECT_EQ(watch().error, "no network");
    }
}

TEST(OffBackend, ReportsNoNetworkNoUserAndNoConfiguration) {
    auto backend = MakeOffBackend();
    int stateReports = 0;
    // The handle stays in a local variable so that the listener is still subscribed when Poll
    // runs.
    auto subscription = backend->Auth().OnStateChanged([&] { ++stateReports; });
    backend->Poll();
    EXPECT_FALSE(backend->Network().HasConnection());
    EXPECT_FALSE(backend->Auth().CurrentUser().has_value());
    EXPECT_EQ(stateReports, 1) << "a new listener hears the current state once";
    EXPECT_FALSE(backend->Config().Activate());
    EXPECT_EQ(backend->Config().GetString("SharePush"), "");
    EXPECT_EQ(backend->GameAccounts().ServerAuthCode(), "");
    backend->Analytics().LogEvent({"RateUs", {}});  // dropped, never sent
    backend->Poll();
}

}  // namespace
