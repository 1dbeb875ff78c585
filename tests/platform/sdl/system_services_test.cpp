/*
 * Checks the services for opening links, sharing and the clipboard. An address passes only with an
 * http or https scheme, in capitals or not, and a host after it. Sharing puts the address on the
 * clipboard and tells the callback so.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "platform/sdl/SdlSystemServices.h"
#include "platform/sdl/SdlVideo.h"

namespace {

TEST(SdlSystemServices, OpensOnlyWebAddresses) {
    const std::pair<const char*, bool> cases[] = {
        {"https://quillfern.example/?abc", true}, {"http://localhost:8080/page", true}, {"HTTPS://Example.org", true},
        {"file:///etc/passwd", false}, {"javascript:alert(1)", false}, {"https://", false}, {"https:///path", false},
        {"https://example.org/a b", false}, {"https://example.org/\n--flag", false}, {"example.org", false}, {"", false}};
    for (auto [url, allowed] : cases) {
        EXPECT_EQ(SdlSystemServices::IsWebAddress(url), allowed) << url;
    }
    SdlSystemServices system(false);
    EXPECT_FALSE(system.OpenUrl("file:///etc/passwd"));
    EXPECT_TRUE(system.OpenUrl("https://quillfern.example/")) << "without a display the address is only logged";
}

TEST(SdlSystemServices, SharingCopiesTheTextAndReportsTheClipboard) {
    std::string error;
    // SDL's clipboard needs its video subsystem, so the window is opened first and stays open
    // throughout.
    auto video = SdlVideo::Open({200, 300, true, "test"}, &error);
    ASSERT_TRUE(video) << error;
    SdlSystemServices system(false);
    std::string target = "none";
    system.Share("Invite", "https://quillfern.example/?friend", [&target](const std::string& to) { target = to; });
    // Read straight after the call, so Share must run the callback before it returns.
    EXPECT_EQ(target, "clipboard");
    EXPECT_EQ(system.GetClipboardText(), "https://quillfern.example/?friend");
    system.SetClipboardText("Copied");
    EXPECT_EQ(system.GetClipboardText(), "Copied");
}

}  // namespace
