#include <gtest/gtest.h>

#include "platform/net/HttpClient.h"
#include "platform/net/LocalHttp.h"

namespace {

// Starts request on client and polls until its answer arrives.
WireResponse Fetch(HttpClient& client, WireRequest request) {
    WireResponse answer;
    bool done = false;
    client.Start(std::move(request), [&](const WireResponse& response) {
        answer = response;
        done = true;
    });
    EXPECT_FALSE(done) << "completed inside Start";
    EXPECT_TRUE(PollUntil([&] { return done; }, [&] { client.Poll(); }));
    return answer;
}

TEST(HttpClient, MethodsHeadersAndBodiesTravelBothWays) {
    LocalHttpServer local;
    auto echo = [](const httplib::Request& request, httplib::Response& response) {
        response.set_header("ETag", "v1");
        response.set_content(request.method + "|" + request.get_header_value("x-probe") + "|" + request.body, "text/plain");
    };
    local.server.Get("/echo", echo);
    local.server.Post("/echo", echo);
    local.server.Put("/echo", echo);
    local.server.Patch("/echo", echo);
    local.server.Delete("/echo", echo);
    std::string base = local.Start();

    HttpClient client;
    struct Case {
        std::string method;
        std::string body;
    };
    for (const Case& c : {Case{"GET", ""}, Case{"POST", "{\"a\":1}"}, Case{"POST", ""}, Case{"PUT", std::string(5000, 'x')},
                          Case{"PATCH", "{}"}, Case{"DELETE", ""}}) {
        SCOPED_TRACE(c.method);
        WireRequest request{c.method, base + "/echo", {{"x-probe", "p1"}, {"content-type", "application/json"}}, c.body, 10};
        WireResponse answer = Fetch(client, request);
        EXPECT_EQ(answer.error, "");
        EXPECT_EQ(answer.status, 200);
        EXPECT_EQ(answer.body, c.method + "|p1|" + c.body);
        EXPECT_EQ(answer.headers["etag"], "v1");
    }
    EXPECT_EQ(client.InFlight(), 0u);
}

TEST(HttpClient, ErrorStatusesAndRedirectsAreAnswersAndRedirectsAreNotFollowed) {
    LocalHttpServer local;
    local.server.Get("/missing", [](const httplib::Request&, httplib::Response& response) { response.status = 404; });
    local.server.Get("/broken", [](const httplib::Request&, httplib::Response& response) {
        response.status = 500;
        response.set_content("oops", "text/plain");
    });
    local.server.Get("/l/abc", [](const httplib::Request&, httplib::Response& response) {
        response.set_redirect("http://elsewhere.invalid/play?u1");
    });
    std::string base = local.Start();

    HttpClient client;
    WireResponse missing = Fetch(client, {"GET", base + "/missing"});
    WireResponse broken = Fetch(client, {"GET", base + "/broken"});
    WireResponse redirect = Fetch(client, {"GET", base + "/l/abc"});
    EXPECT_EQ(missing.status, 404);
    EXPECT_EQ(broken.status, 500);
    EXPECT_EQ(broken.body, "oops");
    EXPECT_EQ(redirect.status, 302);
    EXPECT_EQ(redirect.headers["location"], "http://elsewhere.invalid/play?u1");
    for (const auto& answer : {missing, broken, redirect}) EXPECT_EQ(answer.error, "");
}

TEST(HttpClient, OnlyHttpAddressesAreFetched) {
    HttpClient client;
    for (const char* url : {"file:///etc/passwd", "ftp://127.0.0.1/x", "gopher://127.0.0.1/", "/v1/health", ""}) {
        SCOPED_TRACE(url);
        WireResponse answer = Fetch(client, {"GET", url});
        EXPECT_EQ(answer.status, 0);
        EXPECT_EQ(answer.error, "only http:// and https:// addresses are supported");
    }
}

TEST(HttpClient, AnswersBeyondTheLimitAreCutOff) {
    LocalHttpServer local;
    local.server.Get("/huge", [](const httplib::Request&, httplib::Response& response) {
        response.set_content(std::string(HttpClient::kMaxAnswerBytes + 1, 'z'), "text/plain");
    });
    std::string base = local.Start();
    HttpClient client;
    WireResponse answer = Fetch(client, {"GET", base + "/huge", {}, "", 30});
    EXPECT_EQ(answer.error, "the answer is larger than 16 MiB");
    EXPECT_TRUE(answer.body.empty());
}

}  // namespace
